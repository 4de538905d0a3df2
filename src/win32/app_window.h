#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/designs.h"
#include "win32/gdi_handles.h"

namespace miaohui::win32 {

class Win32Windows;

// A top-level window of the program built from its design, with its controls. The window
// table decides when it goes; the window passes on close requests, the deferred destroy
// message and the end of its native window.
class AppWindow {
 public:
  using Action = std::function<void(AppWindow&)>;

  // Registers the window classes once per process.
  static bool register_classes(HINSTANCE instance);
  // Creates the window and its controls, hidden; nullptr when any part cannot be made, with
  // nothing of it left.
  static std::unique_ptr<AppWindow> create(Win32Windows& windows, WindowId id, const WindowDesign& design);
  // Whether window is one of the program's top-level windows.
  static bool is_app_window(HWND window);

  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  HWND handle() const { return window_; }
  WindowId id() const { return id_; }
  Win32Windows& windows() const { return windows_; }

  // The control of that name, or nullptr.
  HWND control(std::string_view name) const;
  // Runs action when the named push button is clicked.
  void bind_click(std::string_view name, Action action);

  // The message that carries out a deferred destruction.
  static constexpr UINT destroy_message = WM_APP + 0x65;

 private:
  struct Control {
    std::string_view name;
    HWND window = nullptr;
    int id = 0;
    Action click;
  };

  AppWindow(Win32Windows& windows, WindowId id) : windows_(windows), id_(id) {}
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  bool make_controls(const WindowDesign& design);
  HFONT label_font(int pixel_height);

  Win32Windows& windows_;
  WindowId id_;
  HWND window_ = nullptr;
  std::vector<Control> controls_;
  std::vector<UniqueFont> fonts_;  // the labels' own fonts, kept as long as the window
};

}  // namespace miaohui::win32
