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

  AppWindow(Win32Windows& windows, WindowId id, const WindowDesign& design)
      : windows_(windows), id_(id), design_(design) {}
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
  const WindowDesign& design() const { return design_; }

  // The DPI the window and its controls are laid out for: the one home of it. use_dpi makes
  // the fonts for a new DPI; the fonts of the DPI before stay until release_old_fonts, so that
  // controls can move to the new ones first.
  UINT dpi() const { return dpi_; }
  void use_dpi(UINT dpi);
  void release_old_fonts() { old_fonts_ = {}; }
  // The default GUI font, and a label font of a design's pixel height, at dpi().
  HFONT gui_font() const { return fonts_.gui; }
  HFONT label_font(int design_pixel_height);

  // A control made for the window from its design's row: found by its name, its clicks by its id.
  void add_control(const ControlRow& row, HWND control, int id);
  // The controls with their design rows, in the order they were added.
  struct Placed {
    const ControlRow* row;
    HWND window;
  };
  std::vector<Placed> controls() const;

  // The control of that name, or nullptr.
  HWND control(std::string_view name) const;
  // Runs action when the named push button is clicked.
  void bind_click(std::string_view name, Action action);

  // The message that carries out a deferred destruction.
  static constexpr UINT destroy_message = WM_APP + 0x65;

 private:
  friend class BaseWindow<AppWindow>;

  struct Control {
    const ControlRow* row = nullptr;
    HWND window = nullptr;
    int id = 0;
    Action click;
  };
  // The fonts of one DPI: the GUI font (the stock one at the system DPI) and the labels' own.
  struct Fonts {
    HFONT gui = nullptr;
    UniqueFont gui_made;
    std::vector<std::pair<int, UniqueFont>> labels;  // by design pixel height
  };

  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void window_ended();

  Win32Windows& windows_;
  WindowId id_;
  const WindowDesign& design_;
  UINT dpi_ = 96;
  std::vector<Control> controls_;
  Fonts fonts_;
  Fonts old_fonts_;
};

}  // namespace miaohui::win32
