#include "win32/window_builder.h"

#include <algorithm>
#include <vector>

#include "app/design_rules.h"
#include "win32/accessible_name.h"
#include "win32/app_window.h"
#include "win32/picture_box.h"
#include "win32/dpi.h"
#include "win32/transparent_label.h"
#include "winapi/text.h"

namespace miaohui::win32 {

namespace {

constexpr int first_control_id = 100;  // clear of IDOK, IDCANCEL and the like
constexpr int drop_height = 160;       // a drop-down list's height when it opens, at 96 DPI

void set_font(HWND window, HFONT font) { SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); }

HMENU id_menu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

UINT label_flags(const LabelLook& look) {
  const UINT horizontal = (look.centred ? DT_CENTER : DT_LEFT) | DT_NOCLIP;
  if (look.lines == LabelLines::wrap_from_top) return horizontal | DT_TOP | DT_WORDBREAK;
  return horizontal | DT_SINGLELINE | DT_VCENTER;
}

DWORD window_style(const WindowSettings& settings) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (settings.minimize_button) style |= WS_MINIMIZEBOX;
  if (settings.maximize_button) style |= WS_MAXIMIZEBOX;
  return style;
}

// The window's frame at dpi: the design's at 96 DPI, its client area scaled at another.
RECT window_frame(const WindowSettings& settings, UINT dpi) {
  const DWORD style = window_style(settings);
  const Place screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const Place frame = frame_place_at_dpi(settings, frame_extent(style, 0, design_dpi), frame_extent(style, 0, dpi),
                                         static_cast<int>(dpi), screen);
  return RECT{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
}

// A row's place at the window's DPI, in client pixels.
RECT place_at(const ControlRow& row, const AppWindow& window) {
  const Place p = scale_place(row.place, static_cast<int>(window.dpi()));
  return RECT{p.left, p.top, p.left + p.width, p.top + p.height};
}

int drop_height_at(const ControlRow& row, const AppWindow& window) {
  return scale_length(std::max(row.place.height, drop_height), static_cast<int>(window.dpi()));
}

LabelSpec label_spec(const ControlRow& row, AppWindow& window) {
  LabelSpec spec;
  spec.text = winapi::widen(shown_label_text(row.text, row.look.lines));
  spec.font = window.label_font(row.look.pixel_height);
  spec.colour = static_cast<COLORREF>(row.look.colour & 0x00FFFFFF);
  spec.flags = label_flags(row.look);
  spec.place = place_at(row, window);
  return spec;
}

// List items one pixel taller than the platform's for the list's font.
void raise_item_height(HWND list) {
  const LRESULT item_height = SendMessageW(list, CB_GETITEMHEIGHT, 0, 0);
  if (item_height > 0) SendMessageW(list, CB_SETITEMHEIGHT, 0, item_height + 1);
}

HWND make_control(const ControlRow& row, AppWindow& window, int id) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HWND parent = window.handle();
  const RECT place = place_at(row, window);
  const int left = place.left, top = place.top, width = place.right - place.left, height = place.bottom - place.top;
  HWND control = nullptr;
  switch (row.kind) {
    case ControlKind::push_button:
      control = CreateWindowExW(0, L"BUTTON", winapi::widen(row.text).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER,
                                left, top, width, height, parent, id_menu(id), instance, nullptr);
      if (control) set_font(control, window.gui_font());
      break;
    case ControlKind::drop_down_list:
      control = CreateWindowExW(0, L"COMBOBOX", L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | CBS_DROPDOWNLIST,
                                left, top, width, drop_height_at(row, window), parent, id_menu(id), instance, nullptr);
      if (control) {
        set_font(control, window.gui_font());
        for (const auto item : row.items) {
          SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(winapi::widen(item).c_str()));
        }
        raise_item_height(control);
        SendMessageW(control, CB_SETCURSEL, row.items.empty() ? static_cast<WPARAM>(-1) : 0, 0);
      }
      break;
    case ControlKind::edit_box:
      control = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", winapi::widen(row.text).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_LEFT | ES_AUTOHSCROLL,
                                left, top, width, height, parent, id_menu(id), instance, nullptr);
      if (control) {
        set_font(control, window.gui_font());
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
        SendMessageW(control, EM_SETSEL, 0, 0);  // the caret at the start, nothing selected
      }
      break;
    case ControlKind::transparent_label:
      control = TransparentLabel::create(parent, label_spec(row, window), id);
      break;
    case ControlKind::picture_box:
      // The design's box: the settings' defaults.
      control = PictureBox::create(parent, place, PictureBoxSettings{}, id);
      break;
  }
  return control;
}

// Moves a control made by make_control to its row's place at the window's DPI, in its fonts.
void place_control(const ControlRow& row, HWND control, AppWindow& window) {
  const RECT place = place_at(row, window);
  const int width = place.right - place.left, height = place.bottom - place.top;
  constexpr UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
  switch (row.kind) {
    case ControlKind::push_button:
    case ControlKind::edit_box:
      set_font(control, window.gui_font());
      SetWindowPos(control, nullptr, place.left, place.top, width, height, keep);
      break;
    case ControlKind::drop_down_list:
      set_font(control, window.gui_font());
      raise_item_height(control);
      SetWindowPos(control, nullptr, place.left, place.top, width, drop_height_at(row, window), keep);
      break;
    case ControlKind::transparent_label:
      if (TransparentLabel* label = TransparentLabel::of(control)) label->reshape(label_spec(row, window));
      break;
    case ControlKind::picture_box:
      SetWindowPos(control, nullptr, place.left, place.top, width, height, keep);
      break;
  }
}

// The transparent label that names row: the one on the same line, left of it and nearest.
const ControlRow* label_of(const WindowDesign& design, const ControlRow& row) {
  const ControlRow* label = nullptr;
  for (const ControlRow& other : design.controls) {
    if (other.kind != ControlKind::transparent_label || other.place.top != row.place.top ||
        other.place.left >= row.place.left) {
      continue;
    }
    if (label == nullptr || other.place.left > label->place.left) label = &other;
  }
  return label;
}

// Accessible names where the standard ones say nothing: a label's text for the list or name
// box it stands before. (The labels and the picture box name themselves.)
void name_controls(const WindowDesign& design, const AppWindow& window) {
  for (const ControlRow& row : design.controls) {
    HWND control = window.control(row.name);
    switch (row.kind) {
      case ControlKind::drop_down_list:
      case ControlKind::edit_box:
        if (const ControlRow* label = label_of(design, row)) {
          set_accessible_name(control, name_of_label(winapi::widen(label->text)));
        }
        break;
      case ControlKind::transparent_label:  // static text with its own text, by itself
      case ControlKind::push_button:
      case ControlKind::picture_box:
        break;
    }
  }
}

}  // namespace

std::unique_ptr<AppWindow> build_window(const WindowDesign& design, Win32Windows& windows, WindowId id) {
  auto window = std::make_unique<AppWindow>(windows, id, design);
  const WindowSettings& settings = design.settings;
  // Made for the system DPI first; a window that opens on a display of another scale takes
  // that display's.
  const UINT first_dpi = system_dpi();
  if (!window->create(winapi::widen(settings.title), window_style(settings), window_frame(settings, first_dpi))) {
    return nullptr;
  }
  const UINT dpi = dpi_of(window->handle());
  if (dpi != first_dpi) {
    const RECT frame = window_frame(settings, dpi);
    SetWindowPos(window->handle(), nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  window->use_dpi(dpi);

  // Created in the reverse of the design's order, the last row first.
  std::vector<HWND> made;
  int next_id = first_control_id + static_cast<int>(design.controls.size());
  for (auto row = design.controls.rbegin(); row != design.controls.rend(); ++row) {
    const int control_id = --next_id;
    HWND control = make_control(*row, *window, control_id);
    if (control == nullptr) {
      DestroyWindow(window->handle());
      return nullptr;
    }
    window->add_control(*row, control, control_id);
    made.push_back(control);
  }
  // Stacked so that each control lies directly below the one before it in the design: the
  // first row ends on top.
  for (HWND control : made) SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  name_controls(design, *window);
  return window;
}

void lay_out(AppWindow& window, UINT dpi) {
  if (dpi == 0 || dpi == window.dpi()) return;
  window.use_dpi(dpi);
  for (const AppWindow::Placed& control : window.controls()) place_control(*control.row, control.window, window);
  window.release_old_fonts();
  InvalidateRect(window.handle(), nullptr, TRUE);
}

}  // namespace miaohui::win32
