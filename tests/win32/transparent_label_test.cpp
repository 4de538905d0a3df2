// Transparent labels in process under Wine: a text behind blanks starts where a Chinese Windows
// starts it, whatever face the system picks for the label.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "win32/gdi_handles.h"
#include "win32/transparent_label.h"

namespace miaohui::win32 {
namespace {

class LabelText : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TransparentLabel::register_class(GetModuleHandleW(nullptr)));
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override { DestroyWindow(parent_); }

  // The first column, from the design rectangle's left edge, where a label of that text and
  // font draws anything; -1 when it draws nothing.
  int first_inked_column(const std::wstring& text, HFONT font) {
    LabelSpec spec;
    spec.text = text;
    spec.font = font;
    spec.colour = RGB(255, 0, 0);
    spec.flags = DT_LEFT | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER;
    spec.place = RECT{0, 0, 300, 48};
    HWND label = TransparentLabel::create(parent_, spec, 1);
    if (label == nullptr) return -1;
    RECT client{}, at{};
    GetClientRect(label, &client);
    GetWindowRect(label, &at);
    MapWindowPoints(HWND_DESKTOP, parent_, reinterpret_cast<POINT*>(&at), 2);
    const int width = client.right, height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    UniqueBitmap bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    int first = -1;
    if (dc && bitmap && bits != nullptr) {
      Selected selected(dc.get(), bitmap.get());
      const RECT all{0, 0, width, height};
      FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
      GdiFlush();
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      for (int x = 0; x < width && first < 0; ++x) {
        for (int y = 0; y < height; ++y) {
          if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
            first = x + at.left;  // the design rectangle starts at the parent's 0
            break;
          }
        }
      }
    }
    DestroyWindow(label);
    return first;
  }

  HWND parent_ = nullptr;
};

// Four blanks take two Chinese characters' room (here 40 pixels at a character height of 20),
// both with the face that stands for a Chinese Windows' (an empty face name) and with one whose
// blanks are narrower, as the face of a Windows of another language has them.
TEST_F(LabelText, BlanksBeforeATextTakeHalfACharacterHeightEach) {
  for (const wchar_t* face : {L"", L"Tahoma"}) {
    SCOPED_TRACE(face);
    UniqueFont font(CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, face));
    ASSERT_TRUE(font);
    const int bare = first_inked_column(L"欢迎加入", font.get());
    const int behind_blanks = first_inked_column(L"    欢迎加入", font.get());
    ASSERT_GE(bare, 0);
    EXPECT_EQ(behind_blanks - bare, 40);
  }
}

}  // namespace
}  // namespace miaohui::win32
