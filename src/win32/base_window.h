#pragma once

// One C++ object per native window, found from its HWND: the object's address travels in
// CreateWindowExW's last argument, is stored in GWLP_USERDATA at WM_NCCREATE, and every later
// message goes to the object's handle_message. The one home of a window's own state.
//
// Derived provides `LRESULT handle_message(UINT, WPARAM, LPARAM)`, called for every message
// after WM_NCCREATE and before WM_NCDESTROY, and may hide `window_ended()`, called at
// WM_NCDESTROY once handle() is nullptr (both may be private, with BaseWindow a friend). An
// object either outlives its window (create) or is owned by it (create_owned) and freed at
// WM_NCDESTROY.

#include <windows.h>

#include <memory>

namespace miaohui::win32 {

template <class Derived>
class BaseWindow {
 public:
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  HWND handle() const { return window_; }

  // The object of a window of this class, or nullptr (another class, or no window).
  static Derived* of(HWND window) {
    if (!is_of_class(window)) return nullptr;
    return reinterpret_cast<Derived*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  static bool is_of_class(HWND window) {
    return window != nullptr &&
           GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&BaseWindow::window_proc);
  }

 protected:
  BaseWindow() = default;
  ~BaseWindow() = default;

  // The native window has ended; its object lives on unless the window owned it.
  void window_ended() {}

  // Registers the class of wc with this window procedure; true when it is registered now or
  // was before.
  static bool register_class(WNDCLASSEXW wc) {
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &BaseWindow::window_proc;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }

  // The parts of CreateWindowExW that differ from window to window.
  struct Creation {
    DWORD ex_style = 0;
    const wchar_t* class_name = nullptr;
    const wchar_t* title = L"";
    DWORD style = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    HWND parent = nullptr;
    int id = 0;  // a child window's control id
  };

  // Creates the native window of this object, which the caller keeps owning; nullptr on failure.
  HWND create(const Creation& c) {
    Start start{static_cast<Derived*>(this), false};
    return create_window(c, start);
  }

  // Creates the native window of object and hands object to it, to be freed at WM_NCDESTROY.
  // When no window comes of it, object is freed here or by the window's own end.
  static HWND create_owned(std::unique_ptr<Derived> object, const Creation& c) {
    Start start{object.release(), true};
    HWND window = create_window(c, start);
    if (window == nullptr && !start.taken) delete start.self;
    return window;
  }

 private:
  struct Start {
    Derived* self;
    bool owned;
    bool taken = false;  // the window has the object (WM_NCCREATE came)
  };

  static HWND create_window(const Creation& c, Start& start) {
    return CreateWindowExW(c.ex_style, c.class_name, c.title, c.style, c.left, c.top, c.width, c.height, c.parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), GetModuleHandleW(nullptr), &start);
  }

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* start = static_cast<Start*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      start->taken = true;
      BaseWindow& self = *start->self;
      self.window_ = window;
      self.owned_by_window_ = start->owned;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(start->self));
      return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* self = reinterpret_cast<Derived*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      BaseWindow& base = *self;
      base.window_ = nullptr;
      self->window_ended();
      if (base.owned_by_window_) delete self;
      return DefWindowProcW(window, message, wparam, lparam);
    }
    return self->handle_message(message, wparam, lparam);
  }

  HWND window_ = nullptr;
  bool owned_by_window_ = false;
};

}  // namespace miaohui::win32
