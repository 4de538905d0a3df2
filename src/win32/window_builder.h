#pragma once

#include <windows.h>

#include <memory>

#include "app/designs.h"

namespace miaohui::win32 {

class AppWindow;
class Win32Windows;

// Makes a window from a design: the window with its settings first, then its controls in the
// reverse of the design's order, stacked so that the first row lies on top. Each control is
// found by its name in the design. The window is not shown yet; nullptr when any part cannot
// be made, with nothing of it left.
// The window is laid out for the DPI of the display it opens on: the design's places and sizes
// scaled (app/design_rules.h), the fonts made for that DPI.
std::unique_ptr<AppWindow> build_window(const WindowDesign& design, Win32Windows& windows, WindowId id);

// Lays a built window's controls out again for another DPI: places, sizes and fonts. The
// window's own frame is the caller's (WM_DPICHANGED suggests it).
void lay_out(AppWindow& window, UINT dpi);

}  // namespace miaohui::win32
