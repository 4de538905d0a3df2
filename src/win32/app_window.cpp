#include "win32/app_window.h"

#include <algorithm>

#include "win32/label.h"
#include "win32/picture_box.h"
#include "winapi/text.h"
#include "win32/win32_windows.h"

namespace miaohui::win32 {

namespace {

constexpr wchar_t class_name[] = L"MiaohuiWindow";
constexpr int first_control_id = 100;  // clear of IDOK, IDCANCEL and the like
constexpr int drop_height = 160;       // a drop-down list's height when it opens

HFONT gui_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void set_font(HWND window, HFONT font) { SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); }

HMENU id_menu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

// A single-line label draws CR and LF as nothing: they neither break the line nor take room.
std::wstring label_text(const ControlRow& row) {
  std::wstring text = winapi::widen(row.text);
  if (row.look.lines == LabelLines::single_centred) {
    std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
  }
  return text;
}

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

POINT window_place(const WindowSettings& settings) {
  if (settings.placement == Placement::centred) {
    return POINT{(GetSystemMetrics(SM_CXSCREEN) - settings.outer.width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - settings.outer.height) / 2};
  }
  return POINT{settings.left, settings.top};
}

}  // namespace

bool AppWindow::register_classes(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = class_name;
  // The program's icon: 32 x 32 as the large icon, 16 x 16 as the small one.
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, 32, 32, LR_SHARED));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, 16, 16, LR_SHARED));
  const bool registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered && register_label_class(instance) && PictureBox::register_class(instance);
}

bool AppWindow::is_app_window(HWND window) {
  return window != nullptr &&
         GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(window_proc);
}

std::unique_ptr<AppWindow> AppWindow::create(Win32Windows& windows, WindowId id, const WindowDesign& design) {
  std::unique_ptr<AppWindow> app(new AppWindow(windows, id));
  const WindowSettings& settings = design.settings;
  const POINT place = window_place(settings);
  HWND window = CreateWindowExW(0, class_name, winapi::widen(settings.title).c_str(), window_style(settings), place.x,
                                place.y, settings.outer.width, settings.outer.height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), app.get());
  if (window == nullptr) return nullptr;
  // The outer size is the design's, whatever the system made of the request.
  RECT outer{};
  GetWindowRect(window, &outer);
  if (outer.right - outer.left != settings.outer.width || outer.bottom - outer.top != settings.outer.height) {
    SetWindowPos(window, nullptr, 0, 0, settings.outer.width, settings.outer.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  set_font(window, gui_font());
  if (!app->make_controls(design)) {
    DestroyWindow(window);
    return nullptr;
  }
  return app;
}

AppWindow::~AppWindow() {
  if (window_ && IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

HFONT AppWindow::label_font(int pixel_height) {
  if (pixel_height <= 0) return gui_font();
  UniqueFont font(CreateFontW(-pixel_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, L""));
  if (!font) return gui_font();
  fonts_.push_back(std::move(font));
  return fonts_.back().get();
}

bool AppWindow::make_controls(const WindowDesign& design) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  int next_id = first_control_id + static_cast<int>(design.controls.size());
  // Created in the reverse of the design's order, the last row first.
  for (auto row = design.controls.rbegin(); row != design.controls.rend(); ++row) {
    const int id = --next_id;
    const Place& p = row->place;
    const RECT place{p.left, p.top, p.left + p.width, p.top + p.height};
    HWND control = nullptr;
    switch (row->kind) {
      case ControlKind::push_button:
        control = CreateWindowExW(0, L"BUTTON", winapi::widen(row->text).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER,
                                  p.left, p.top, p.width, p.height, window_, id_menu(id), instance, nullptr);
        if (control) set_font(control, gui_font());
        break;
      case ControlKind::drop_down_list:
        control = CreateWindowExW(0, L"COMBOBOX", L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | CBS_DROPDOWNLIST,
                                  p.left, p.top, p.width, std::max(p.height, drop_height), window_, id_menu(id),
                                  instance, nullptr);
        if (control) {
          set_font(control, gui_font());
          for (const auto item : row->items) {
            SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(winapi::widen(item).c_str()));
          }
          // List items one pixel taller than the platform's; the first item selected.
          const LRESULT item_height = SendMessageW(control, CB_GETITEMHEIGHT, 0, 0);
          if (item_height > 0) SendMessageW(control, CB_SETITEMHEIGHT, 0, item_height + 1);
          SendMessageW(control, CB_SETCURSEL, row->items.empty() ? static_cast<WPARAM>(-1) : 0, 0);
        }
        break;
      case ControlKind::edit_box:
        control = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", winapi::widen(row->text).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_LEFT | ES_AUTOHSCROLL,
                                  p.left, p.top, p.width, p.height, window_, id_menu(id), instance, nullptr);
        if (control) {
          set_font(control, gui_font());
          SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
          SendMessageW(control, EM_SETSEL, 0, 0);  // the caret at the start, nothing selected
        }
        break;
      case ControlKind::transparent_label: {
        LabelSpec spec;
        spec.text = label_text(*row);
        spec.font = label_font(row->look.pixel_height);
        spec.colour = static_cast<COLORREF>(row->look.colour & 0x00FFFFFF);
        spec.flags = label_flags(row->look);
        spec.place = place;
        control = create_label(window_, spec, id);
        break;
      }
      case ControlKind::picture_box:
        // The design's box: the settings' defaults.
        control = PictureBox::create(window_, place, PictureBoxSettings{}, id);
        break;
    }
    if (control == nullptr) return false;
    controls_.push_back(Control{row->name, control, id, {}});
  }
  // Stacked so that each control lies directly below the one before it in the design: the
  // first row ends on top.
  for (auto it = controls_.begin(); it != controls_.end(); ++it) {
    SetWindowPos(it->window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return true;
}

HWND AppWindow::control(std::string_view name) const {
  for (const auto& c : controls_) {
    if (c.name == name) return c.window;
  }
  return nullptr;
}

void AppWindow::bind_click(std::string_view name, Action action) {
  for (auto& c : controls_) {
    if (c.name == name) c.click = std::move(action);
  }
}

LRESULT CALLBACK AppWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* app = static_cast<AppWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    app->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(app));
    return DefWindowProcW(window, message, wparam, lparam);
  }
  auto* app = reinterpret_cast<AppWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (app == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return app->handle_message(message, wparam, lparam);
}

LRESULT AppWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // A window that is going starts no new action.
      if (HIWORD(wparam) == BN_CLICKED && lparam != 0 && !windows_.closing(*this)) {
        const int id = LOWORD(wparam);
        for (const auto& c : controls_) {
          if (c.id == id && c.click) {
            const Action action = c.click;  // the window may be gone when it returns
            Win32Windows& windows = windows_;
            action(*this);
            windows.carry_out_held();
            return 0;
          }
        }
      }
      return 0;
    case WM_CLOSE:
      windows_.destroy_requested(*this);
      return 0;
    case destroy_message:
      windows_.destroy_message(*this);
      return 0;
    case WM_NCDESTROY: {
      HWND window = window_;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      windows_.window_gone(*this);
      return DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      return DefWindowProcW(window_, message, wparam, lparam);
  }
}

}  // namespace miaohui::win32
