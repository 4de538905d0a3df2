#include "win32/app_window.h"

#include "win32/picture_box.h"
#include "win32/transparent_label.h"
#include "win32/win32_windows.h"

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

void AppWindow::add_control(std::string_view name, HWND control, int id) {
  controls_.push_back(Control{name, control, id, {}});
}

HFONT AppWindow::keep_font(UniqueFont font) {
  fonts_.push_back(std::move(font));
  return fonts_.back().get();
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
    default:
      return DefWindowProcW(handle(), message, wparam, lparam);
  }
}

void AppWindow::window_ended() { windows_.window_gone(*this); }

}  // namespace miaohui::win32
