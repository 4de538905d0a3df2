#pragma once

#include <memory>

#include "app/designs.h"

namespace miaohui::win32 {

class AppWindow;
class Win32Windows;

// Makes a window from a design: the window with its settings first, then its controls in the
// reverse of the design's order, stacked so that the first row lies on top. Each control is
// found by its name in the design. The window is not shown yet; nullptr when any part cannot
// be made, with nothing of it left.
std::unique_ptr<AppWindow> build_window(const WindowDesign& design, Win32Windows& windows, WindowId id);

}  // namespace miaohui::win32
