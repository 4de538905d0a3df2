#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/designs.h"
#include "win32/base_window.h"
#include "win32/gdi_handles.h"

namespace miaohui::win32 {

class Win32Windows;

// A top-level window of the program; window_builder.h makes it from its design, with its
// controls. The window table decides when it goes; the window passes on close requests, the
// deferred destroy message and the end of its native window.
class AppWindow final : public BaseWindow<AppWindow> {
 public:
  using Action = std::function<void(AppWindow&)>;

  AppWindow(Win32Windows& windows, WindowId id) : windows_(windows), id_(id) {}
  ~AppWindow();

  // Registers the window classes once per process: the program's windows, the transparent
  // labels and the picture box.
  static bool register_classes(HINSTANCE instance);
  // Whether window is one of the program's top-level windows.
  static bool is_app_window(HWND window) { return is_of_class(window); }

  // Creates the native window, hidden, with its frame at frame (screen pixels, frame and title
  // bar included); false when it cannot be made.
  bool create(const std::wstring& title, DWORD style, const RECT& frame);

  WindowId id() const { return id_; }
  Win32Windows& windows() const { return windows_; }

  // A control made for the window: found by its name, its clicks by its id.
  void add_control(std::string_view name, HWND control, int id);
  // Keeps a font of the window's controls as long as the window.
  HFONT keep_font(UniqueFont font);

  // The control of that name, or nullptr.
  HWND control(std::string_view name) const;
  // Runs action when the named push button is clicked.
  void bind_click(std::string_view name, Action action);

  // The message that carries out a deferred destruction.
  static constexpr UINT destroy_message = WM_APP + 0x65;

 private:
  friend class BaseWindow<AppWindow>;

  struct Control {
    std::string_view name;
    HWND window = nullptr;
    int id = 0;
    Action click;
  };

  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void window_ended();

  Win32Windows& windows_;
  WindowId id_;
  std::vector<Control> controls_;
  std::vector<UniqueFont> fonts_;  // the labels' own fonts
};

}  // namespace miaohui::win32
