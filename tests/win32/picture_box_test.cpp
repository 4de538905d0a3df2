// The GDI picture box in process under Wine: what a paint puts where, in the box's own colours,
// and display mode 3's new size.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/picture_writer/gif.h"
#include "win32/gdi_handles.h"
#include "win32/picture_box.h"
#include "win32/windows_fixture.h"

namespace miaohui::win32 {
namespace {

// A 3 x 2 GIF: the left column the transparent index, the rest red.
Bytes red_gif() {
  test::GifWriter writer(3, 2, {test::white, test::red});
  writer.control(0, 0, 0);
  test::CraftedImage image;
  image.width = 3;
  image.height = 2;
  image.indices = {0, 1, 1, 0, 1, 1};
  writer.image(image);
  return writer.finish();
}

constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t background = 0x102030;  // the design colour 0x00302010 as RGB

class GdiPictureBox : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PictureBox::register_class(GetModuleHandleW(nullptr)));
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override { DestroyWindow(parent_); }

  HWND box(int display_mode) {
    PictureBoxSettings settings;
    settings.background = 0x00302010;
    settings.display_mode = display_mode;
    return PictureBox::create(parent_, RECT{0, 0, 20, 10}, settings, 1);
  }

  // The box's client area as WM_PRINTCLIENT paints it, 0xRRGGBB a pixel, rows top to bottom.
  static std::vector<std::uint32_t> printed(HWND window, int& width) {
    SIZE size{};
    std::vector<std::uint32_t> pixels = fixture::printed(window, size);
    width = size.cx;
    return pixels;
  }

  HWND parent_ = nullptr;
};

TEST_F(GdiPictureBox, PaintsThePictureOverItsBackgroundAndTheBackgroundAround) {
  HWND window = box(0);
  ASSERT_NE(window, nullptr);
  int width = 0;
  for (const std::uint32_t pixel : printed(window, width)) ASSERT_EQ(pixel, background) << "no picture yet";

  PictureBox::of(window)->set_picture(red_gif());
  const std::vector<std::uint32_t> shown = printed(window, width);
  ASSERT_EQ(shown.size(), 200u);
  struct Case {
    int x, y;
    std::uint32_t expected;
    const char* what;
  };
  const Case cases[] = {
      {0, 0, background, "a transparent pixel of the picture"},
      {1, 0, red, "the picture"},
      {2, 1, red, "the picture's last pixel"},
      {3, 0, background, "right of the picture"},
      {0, 2, background, "below the picture"},
      {19, 9, background, "the box's far corner"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown[static_cast<std::size_t>(c.y) * width + c.x], c.expected) << c.what;
  }
}

TEST_F(GdiPictureBox, DisplayMode3TakesThePicturesSize) {
  HWND window = box(3);
  ASSERT_NE(window, nullptr);
  PictureBox::of(window)->set_picture({'n', 'o'});
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 20) << "bytes of no picture keep the box's size";

  PictureBox::of(window)->set_picture(red_gif());
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 3);
  EXPECT_EQ(client.bottom, 2);
  int width = 0;
  EXPECT_EQ(printed(window, width), (std::vector<std::uint32_t>{background, red, red, background, red, red}));
}

}  // namespace
}  // namespace miaohui::win32
