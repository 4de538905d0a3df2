#include "win32/app_window.h"

#include "app/design_rules.h"
#include "win32/dpi.h"
#include "win32/picture_box.h"
#include "win32/transparent_label.h"
#include "win32/waiting.h"
#include "win32/win32_windows.h"
#include "win32/window_builder.h"

namespace miaohui::win32 {

namespace {

constexpr wchar_t class_name[] = L"MiaohuiWindow";

}  // namespace

bool AppWindow::register_classes(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = class_name;
  // The program's icon: 32 x 32 as the large icon, 16 x 16 as the small one.
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, 32, 32, LR_SHARED));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, 16, 16, LR_SHARED));
  const bool registered = BaseWindow::register_class(wc);
  return registered && TransparentLabel::register_class(instance) && PictureBox::register_class(instance);
}

bool AppWindow::create(const std::wstring& title, DWORD style, const RECT& frame) {
  Creation c;
  c.class_name = class_name;
  c.title = title.c_str();
  c.style = style;
  c.left = frame.left;
  c.top = frame.top;
  c.width = frame.right - frame.left;
  c.height = frame.bottom - frame.top;
  HWND window = BaseWindow::create(c);
  if (window == nullptr) return false;
  // The outer size is the design's, whatever the system made of the request.
  RECT outer{};
  GetWindowRect(window, &outer);
  if (outer.right - outer.left != c.width || outer.bottom - outer.top != c.height) {
    SetWindowPos(window, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

AppWindow::~AppWindow() {
  if (handle() && IsWindow(handle())) {
    SetWindowLongPtrW(handle(), GWLP_USERDATA, 0);
    DestroyWindow(handle());
  }
}

void AppWindow::add_control(const ControlRow& row, HWND control, int id) {
  controls_.push_back(Control{&row, control, id, {}});
}

std::vector<AppWindow::Placed> AppWindow::controls() const {
  std::vector<Placed> placed;
  for (const auto& c : controls_) placed.push_back({c.row, c.window});
  return placed;
}

void AppWindow::use_dpi(UINT dpi) {
  old_fonts_ = std::move(fonts_);
  fonts_ = {};
  dpi_ = dpi;
  if (dpi != system_dpi()) fonts_.gui_made = gui_font_at(dpi);
  fonts_.gui = fonts_.gui_made ? fonts_.gui_made.get() : stock_gui_font();
}

HFONT AppWindow::label_font(int design_pixel_height) {
  if (design_pixel_height <= 0) return fonts_.gui;
  for (const auto& [height, font] : fonts_.labels) {
    if (height == design_pixel_height) return font.get();
  }
  UniqueFont font(CreateFontW(-scale_length(design_pixel_height, static_cast<int>(dpi_)), 0, 0, 0, FW_NORMAL, FALSE,
                              FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                              DEFAULT_PITCH, L""));
  if (!font) return fonts_.gui;
  fonts_.labels.emplace_back(design_pixel_height, std::move(font));
  return fonts_.labels.back().second.get();
}

HWND AppWindow::control(std::string_view name) const {
  for (const auto& c : controls_) {
    if (c.row->name == name) return c.window;
  }
  return nullptr;
}

void AppWindow::bind_click(std::string_view name, Action action) {
  for (auto& c : controls_) {
    if (c.row->name == name) c.click = std::move(action);
  }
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
    case WM_SETCURSOR:
      // While an action waits, the busy cursor over the window and every control of it (their
      // own handling asks this window first), also when the pointer comes back from elsewhere.
      if (is_waiting()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      return DefWindowProcW(handle(), message, wparam, lparam);
    case WM_CLOSE:
      windows_.destroy_requested(*this);
      return 0;
    case destroy_message:
      windows_.destroy_message(*this);
      return 0;
    case WM_DPICHANGED: {
      // Moved to a display of another scale: everything laid out again at its DPI, in the
      // rectangle the system suggests.
      lay_out(*this, LOWORD(wparam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      if (suggested != nullptr) {
        SetWindowPos(handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    default:
      return DefWindowProcW(handle(), message, wparam, lparam);
  }
}

void AppWindow::window_ended() { windows_.window_gone(*this); }

}  // namespace miaohui::win32
