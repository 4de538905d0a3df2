#include "win32/window_builder.h"

#include <algorithm>
#include <vector>

#include "app/design_rules.h"
#include "win32/app_window.h"
#include "win32/picture_box.h"
#include "win32/transparent_label.h"
#include "winapi/text.h"

namespace miaohui::win32 {

namespace {

constexpr int first_control_id = 100;  // clear of IDOK, IDCANCEL and the like
constexpr int drop_height = 160;       // a drop-down list's height when it opens

HFONT gui_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void set_font(HWND window, HFONT font) { SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); }

HMENU id_menu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

UINT label_flags(const LabelLook& look) {
  const UINT horizontal = (look.centred ? DT_CENTER : DT_LEFT) | DT_NOCLIP;
  if (look.lines == LabelLines::wrap_from_top) return horizontal | DT_TOP | DT_WORDBREAK;
  return horizontal | DT_SINGLELINE | DT_VCENTER;
}

// A label's own font of its pixel height, kept by the window; the window's font for 0.
HFONT label_font(AppWindow& window, int pixel_height) {
  if (pixel_height <= 0) return gui_font();
  UniqueFont font(CreateFontW(-pixel_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, L""));
  if (!font) return gui_font();
  return window.keep_font(std::move(font));
}

DWORD window_style(const WindowSettings& settings) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (settings.minimize_button) style |= WS_MINIMIZEBOX;
  if (settings.maximize_button) style |= WS_MAXIMIZEBOX;
  return style;
}

RECT window_frame(const WindowSettings& settings) {
  const Place screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const Place frame = frame_place(settings, screen);
  return RECT{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
}

HWND make_control(const ControlRow& row, AppWindow& window, int id) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HWND parent = window.handle();
  const Place& p = row.place;
  const RECT place{p.left, p.top, p.left + p.width, p.top + p.height};
  HWND control = nullptr;
  switch (row.kind) {
    case ControlKind::push_button:
      control = CreateWindowExW(0, L"BUTTON", winapi::widen(row.text).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER,
                                p.left, p.top, p.width, p.height, parent, id_menu(id), instance, nullptr);
      if (control) set_font(control, gui_font());
      break;
    case ControlKind::drop_down_list:
      control = CreateWindowExW(0, L"COMBOBOX", L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | CBS_DROPDOWNLIST,
                                p.left, p.top, p.width, std::max(p.height, drop_height), parent, id_menu(id),
                                instance, nullptr);
      if (control) {
        set_font(control, gui_font());
        for (const auto item : row.items) {
          SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(winapi::widen(item).c_str()));
        }
        // List items one pixel taller than the platform's; the first item selected.
        const LRESULT item_height = SendMessageW(control, CB_GETITEMHEIGHT, 0, 0);
        if (item_height > 0) SendMessageW(control, CB_SETITEMHEIGHT, 0, item_height + 1);
        SendMessageW(control, CB_SETCURSEL, row.items.empty() ? static_cast<WPARAM>(-1) : 0, 0);
      }
      break;
    case ControlKind::edit_box:
      control = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", winapi::widen(row.text).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_LEFT | ES_AUTOHSCROLL,
                                p.left, p.top, p.width, p.height, parent, id_menu(id), instance, nullptr);
      if (control) {
        set_font(control, gui_font());
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
        SendMessageW(control, EM_SETSEL, 0, 0);  // the caret at the start, nothing selected
      }
      break;
    case ControlKind::transparent_label: {
      LabelSpec spec;
      spec.text = winapi::widen(shown_label_text(row.text, row.look.lines));
      spec.font = label_font(window, row.look.pixel_height);
      spec.colour = static_cast<COLORREF>(row.look.colour & 0x00FFFFFF);
      spec.flags = label_flags(row.look);
      spec.place = place;
      control = TransparentLabel::create(parent, spec, id);
      break;
    }
    case ControlKind::picture_box:
      // The design's box: the settings' defaults.
      control = PictureBox::create(parent, place, PictureBoxSettings{}, id);
      break;
  }
  return control;
}

}  // namespace

std::unique_ptr<AppWindow> build_window(const WindowDesign& design, Win32Windows& windows, WindowId id) {
  auto window = std::make_unique<AppWindow>(windows, id);
  const WindowSettings& settings = design.settings;
  if (!window->create(winapi::widen(settings.title), window_style(settings), window_frame(settings))) return nullptr;
  set_font(window->handle(), gui_font());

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
    window->add_control(row->name, control, control_id);
    made.push_back(control);
  }
  // Stacked so that each control lies directly below the one before it in the design: the
  // first row ends on top.
  for (HWND control : made) SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return window;
}

}  // namespace miaohui::win32
