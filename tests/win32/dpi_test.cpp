// Both windows in process under Wine at the display scale of the run (dpi_run.sh sets Wine's
// LogPixels and names it in MIAOHUI_TEST_DPI): every control at its design place scaled, the
// fonts' heights scaled, the picture box's device size and a picture painted at device
// resolution; then a move to a display of another scale (WM_DPICHANGED).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/design_rules.h"
#include "app/designs.h"
#include "support/picture_writer/bitmap.h"
#include "win32/app_window.h"
#include "win32/gdi_handles.h"
#include "win32/picture_box.h"
#include "win32/transparent_label.h"
#include "win32/win32_windows.h"
#include "win32/windows_fixture.h"

namespace miaohui::win32 {
namespace {

int run_dpi() {
  const char* value = std::getenv("MIAOHUI_TEST_DPI");
  return value ? std::atoi(value) : design_dpi;
}

// The client areas Wine makes of the designs' outer sizes at 96 DPI, and the height of its
// default GUI font there: the sizes everything else scales from.
constexpr SIZE welcome_client_96{348, 210};
constexpr SIZE main_client_96{783, 573};
constexpr int gui_font_height_96 = -12;

LONG font_height(HWND window) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font), &font);
  return font.lfHeight;
}

using fixture::client_rect_of;
using fixture::expect_label_covers;
using fixture::printed;

class Dpi : public fixture::BothWindows {
 protected:
  AppWindow& window(WindowId id) { return *table_.window(id); }

  // Every control of the window where its row says at dpi (within a pixel), and its font.
  void expect_laid_out_at(WindowId id, int dpi) {
    const AppWindow& app = window(id);
    EXPECT_EQ(static_cast<int>(app.dpi()), dpi);
    for (const ControlRow& row : design_of(id).controls) {
      SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(dpi));
      HWND control = app.control(row.name);
      ASSERT_NE(control, nullptr);
      const RECT at = client_rect_of(control);
      const Place p = scale_place(row.place, dpi);
      switch (row.kind) {
        case ControlKind::push_button:
        case ControlKind::edit_box:
        case ControlKind::picture_box:
          EXPECT_NEAR(at.left, p.left, 1);
          EXPECT_NEAR(at.top, p.top, 1);
          EXPECT_NEAR(at.right - at.left, p.width, 1);
          EXPECT_NEAR(at.bottom - at.top, p.height, 1);
          if (row.kind != ControlKind::picture_box) {
            EXPECT_EQ(font_height(control), scale_length(gui_font_height_96, dpi));
          }
          break;
        case ControlKind::drop_down_list:
          EXPECT_NEAR(at.left, p.left, 1);
          EXPECT_NEAR(at.top, p.top, 1);
          EXPECT_NEAR(at.right - at.left, p.width, 1);
          EXPECT_EQ(font_height(control), scale_length(gui_font_height_96, dpi));
          break;
        case ControlKind::transparent_label: {
          // In its font, at this DPI.
          expect_label_covers(at, p);
          if (row.look.pixel_height > 0) {
            LOGFONTW font{};
            GetObjectW(window(id).label_font(row.look.pixel_height), sizeof(font), &font);
            EXPECT_EQ(font.lfHeight, -scale_length(row.look.pixel_height, dpi));
          }
          break;
        }
      }
    }
  }
};

TEST_F(Dpi, TheWindowsTakeTheDisplaysDpi) {
  for (const WindowId id : {WindowId::welcome, WindowId::main}) {
    EXPECT_EQ(static_cast<int>(GetDeviceCaps(WindowDc(window(id).handle()).get(), LOGPIXELSY)), run_dpi())
        << "the run's LogPixels did not take";
    EXPECT_EQ(static_cast<int>(window(id).dpi()), run_dpi());
  }
}

TEST_F(Dpi, ClientAreasScaleWithTheDpi) {
  struct Case {
    WindowId id;
    SIZE at_96;
  };
  for (const Case& c : {Case{WindowId::welcome, welcome_client_96}, Case{WindowId::main, main_client_96}}) {
    RECT client{}, frame{};
    GetClientRect(window(c.id).handle(), &client);
    GetWindowRect(window(c.id).handle(), &frame);
    // A window larger than the screen is held to it by the system (Wine's null display is
    // 1024 x 768: the main window at 144 DPI and more).
    const int most_wide = GetSystemMetrics(SM_CXMAXTRACK), most_high = GetSystemMetrics(SM_CYMAXTRACK);
    if (frame.right - frame.left < most_wide) {
      EXPECT_NEAR(client.right, scale_length(c.at_96.cx, run_dpi()), 1);
    } else {
      EXPECT_LT(client.right, scale_length(c.at_96.cx, run_dpi()));
    }
    if (frame.bottom - frame.top < most_high) {
      EXPECT_NEAR(client.bottom, scale_length(c.at_96.cy, run_dpi()), 1);
    } else {
      EXPECT_LT(client.bottom, scale_length(c.at_96.cy, run_dpi()));
    }
  }
}

TEST_F(Dpi, EveryControlIsAtItsDesignPlaceScaled) {
  expect_laid_out_at(WindowId::welcome, run_dpi());
  expect_laid_out_at(WindowId::main, run_dpi());
}

// A picture of the box's own device size, one-pixel stripes: painted into the box pixel for
// pixel, which no detour through a smaller bitmap would keep.
TEST_F(Dpi, ThePictureIsPaintedAtDeviceResolution) {
  HWND box = window(WindowId::main).control("图片框1");
  ASSERT_NE(box, nullptr);
  RECT client{};
  GetClientRect(box, &client);
  const int width = client.right, height = client.bottom;
  EXPECT_NEAR(width, scale_length(576, run_dpi()), 1);
  EXPECT_NEAR(height, scale_length(544, run_dpi()), 1);
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool stripe = (x + y) % 2 == 0;
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(stripe ? 255 : 0), 0, static_cast<std::uint8_t>(stripe ? 0 : 255)});
    }
  }
  PictureBox::of(box)->set_picture(test::make_bmp24(width, height, rgb));
  SIZE size{};
  const std::vector<std::uint32_t> pixels = printed(box, size);
  ASSERT_EQ(size.cx, width);
  ASSERT_EQ(size.cy, height);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t expected = (x + y) % 2 == 0 ? 0xFF0000 : 0x0000FF;
      if (pixels[static_cast<std::size_t>(y) * width + x] != expected) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << width * height << " pixels";
}

// Dragged to a display of another scale: laid out again at its DPI, in the suggested rectangle,
// and back.
TEST_F(Dpi, AMoveToAnotherScaleLaysTheWindowOutAgain) {
  const int other = run_dpi() == 192 ? 120 : 192;
  for (const WindowId id : {WindowId::welcome, WindowId::main}) {
    HWND handle = window(id).handle();
    for (const int dpi : {other, run_dpi()}) {
      RECT suggested{40, 30, 40 + scale_length(400, dpi), 30 + scale_length(300, dpi)};
      SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
      RECT frame{};
      GetWindowRect(handle, &frame);
      EXPECT_EQ(frame.left, suggested.left);
      EXPECT_EQ(frame.top, suggested.top);
      EXPECT_EQ(frame.right, suggested.right);
      EXPECT_EQ(frame.bottom, suggested.bottom);
      expect_laid_out_at(id, dpi);
    }
  }
}

}  // namespace
}  // namespace miaohui::win32
