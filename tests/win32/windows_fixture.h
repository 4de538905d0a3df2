#pragma once

// What the in-process tests of the Win32 front end share: both windows built from their designs,
// a child's place, and a window's client area as it paints it.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/designs.h"
#include "win32/app_window.h"
#include "win32/gdi_handles.h"
#include "win32/win32_windows.h"

namespace miaohui::win32::fixture {

// Takes what is queued, so that a test leaves nothing for the next.
inline void drain() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// A child's rectangle in its parent's client pixels.
inline RECT client_rect_of(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// A label covers its place and whatever its text reaches beyond it.
inline void expect_label_covers(const RECT& at, const Place& place) {
  EXPECT_LE(at.left, place.left);
  EXPECT_LE(at.top, place.top);
  EXPECT_GE(at.right, place.left + place.width);
  EXPECT_GE(at.bottom, place.top + place.height);
}

// The window's client area as WM_PRINTCLIENT paints it, 0xRRGGBB a pixel, rows top to bottom;
// size gets its width and height.
inline std::vector<std::uint32_t> printed(HWND window, SIZE& size) {
  RECT client{};
  GetClientRect(window, &client);
  size = SIZE{client.right, client.bottom};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!bitmap || !dc) return {};
  {
    Selected selected(dc.get(), bitmap.get());
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
    GdiFlush();
  }
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> out(pixels, pixels + static_cast<std::size_t>(client.right) * client.bottom);
  for (std::uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

// Both windows of the program, built in process from their designs.
class BothWindows : public testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ASSERT_TRUE(AppWindow::register_classes(GetModuleHandleW(nullptr)));
    ASSERT_TRUE(table_.load_window(WindowId::welcome));
    ASSERT_TRUE(table_.load_window(WindowId::main));
  }
  void TearDown() override { drain(); }

  Win32Windows table_;
};

}  // namespace miaohui::win32::fixture
