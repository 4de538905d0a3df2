#include "win32/window_table.h"

#include "app/fatal_error.h"
#include "win32/actions.h"
#include "win32/app_window.h"
#include "win32/waiting.h"

namespace miaohui::win32 {

namespace {

bool is_dropped_list(HWND window) {
  wchar_t name[16]{};
  if (GetClassNameW(window, name, 16) == 0 || lstrcmpiW(name, L"ComboBox") != 0) return false;
  return SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

}  // namespace

WindowTable::WindowTable() = default;

WindowTable::~WindowTable() {
  for (auto& e : entries_) e.reset();
  gone_.clear();
}

AppWindow* WindowTable::window(WindowId id) const {
  const auto& e = entry(id);
  return e && e->handle() && IsWindow(e->handle()) ? e.get() : nullptr;
}

bool WindowTable::alive(WindowId id) const { return window(id) != nullptr; }

bool WindowTable::any_alive() const { return alive(WindowId::welcome) || alive(WindowId::main); }

bool WindowTable::load_window(WindowId id) {
  if (AppWindow* w = window(id)) {
    if (!w->destroy_pending()) {
      if (IsIconic(w->handle())) {
        ShowWindow(w->handle(), SW_RESTORE);
      } else {
        SetForegroundWindow(w->handle());
        SetActiveWindow(w->handle());
      }
      return true;
    }
    w->set_destroy_pending(false);
    DestroyWindow(w->handle());
  }
  std::unique_ptr<AppWindow> built = AppWindow::create(*this, id, design_of(id));
  if (!built) return false;
  bind_actions(*built);
  entry(id) = std::move(built);
  HWND handle = entry(id)->handle();
  ShowWindow(handle, SW_SHOWNORMAL);
  SetForegroundWindow(handle);
  SetActiveWindow(handle);
  return true;
}

void WindowTable::destroy_window(WindowId id) {
  AppWindow* w = window(id);
  if (w == nullptr) fatal_error("指定窗口或窗口组件不存在或尚未载入", 0);
  w->set_destroy_pending(true);
  PostMessageW(w->handle(), AppWindow::destroy_message, 0, 0);
}

void WindowTable::destroy_message(AppWindow& w) {
  if (!w.destroy_pending()) return;
  w.set_destroy_pending(false);
  DestroyWindow(w.handle());
}

void WindowTable::close_requested(AppWindow& w) {
  if (is_waiting()) {
    request_close(w.handle());
    return;
  }
  DestroyWindow(w.handle());
}

void WindowTable::carry_out_held() {
  for (HWND handle : take_requested_closes()) {
    for (auto& e : entries_) {
      if (e && e->handle() == handle && IsWindow(handle)) DestroyWindow(handle);
    }
  }
}

void WindowTable::window_gone(AppWindow& w) {
  for (auto& e : entries_) {
    if (e.get() == &w) gone_.push_back(std::move(e));
  }
  // End of a window: when it was the last one and the loop runs, the loop ends.
  if (!any_alive() && loop_started_) PostQuitMessage(0);
}

bool WindowTable::take_key(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_ESCAPE && msg.wParam != VK_RETURN)) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  AppWindow* owner = nullptr;
  for (auto& e : entries_) {
    if (e && e->handle() == root) owner = e.get();
  }
  if (owner == nullptr) return false;  // an open list's popup, for one, keeps its keys
  if (msg.wParam == VK_RETURN) {
    // Enter does nothing: no default button, and no character for the name box.
    DispatchMessageW(&msg);
    return true;
  }
  if (is_dropped_list(GetFocus())) return false;  // Esc closes the open list
  SendMessageW(root, WM_CLOSE, 0, 0);
  return true;
}

void WindowTable::message_loop() {
  loop_started_ = true;
  if (!any_alive()) return;
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!take_key(msg)) {
      HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
      if (root == nullptr || !IsDialogMessageW(root, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    gone_.clear();
  }
}

void WindowTable::enter_main_window() {
  load_window(WindowId::main);
  destroy_window(WindowId::welcome);
}

}  // namespace miaohui::win32
