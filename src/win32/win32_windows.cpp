/*
 * Keeps one AppWindow per design slot and carries out the window table's create, raise, destroy
 * and quit calls on Win32 windows. A window leaving its slot moves into gone_, which the message
 * loop empties after each message, so the object outlives the handler that ended it. Each queued
 * message goes to take_key first, then to IsDialogMessageW for its root window, then to plain
 * translate and dispatch. Waiting and cancelling defer to run_waiting's state.
 */
#include "win32/win32_windows.h"

#include "win32/actions.h"
#include "win32/app_window.h"
#include "win32/waiting.h"
#include "win32/window_builder.h"

namespace miaohui::win32 {

namespace {

// True only for a combo box whose list is open; the class name is read into 16 characters before
// the case-blind compare.
bool is_dropped_list(HWND window) {
  wchar_t name[16]{};
  if (GetClassNameW(window, name, 16) == 0 || lstrcmpiW(name, L"ComboBox") != 0) return false;
  return SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

}  // namespace

Win32Windows::Win32Windows() : FrontEndWindows(static_cast<WindowSystem&>(*this)) {}

Win32Windows::~Win32Windows() {
  for (auto& w : windows_) w.reset();
  gone_.clear();
}

AppWindow* Win32Windows::window(WindowId id) const { return windows_[static_cast<std::size_t>(id)].get(); }

void Win32Windows::window_gone(AppWindow& window) {
  if (!current(window)) return;
  auto& w = windows_[static_cast<std::size_t>(window.id())];
  // Moved rather than freed, since this runs inside the window's own handler.
  gone_.push_back(std::move(w));
  WindowTable::destroy_requested(window.id());
}

bool Win32Windows::create_window(WindowId id) {
  std::unique_ptr<AppWindow> built = build_window(design_of(id), *this, id);
  if (!built) return false;
  bind_actions(*built);
  auto& w = windows_[static_cast<std::size_t>(id)];
  // A window still in the slot is kept alive in gone_ until the loop clears it.
  if (w) gone_.push_back(std::move(w));
  w = std::move(built);
  HWND handle = w->handle();
  ShowWindow(handle, SW_SHOWNORMAL);
  SetForegroundWindow(handle);
  SetActiveWindow(handle);
  return true;
}

void Win32Windows::bring_forward(WindowId id) {
  HWND handle = window(id)->handle();
  if (IsIconic(handle)) {
    ShowWindow(handle, SW_RESTORE);
  } else {
    SetForegroundWindow(handle);
    SetActiveWindow(handle);
  }
}

void Win32Windows::post_destroy_message(WindowId id) {
  PostMessageW(window(id)->handle(), AppWindow::destroy_message, 0, 0);
}

void Win32Windows::destroy(WindowId id) {
  auto& w = windows_[static_cast<std::size_t>(id)];
  if (!w) return;  // its native window has already ended
  HWND handle = w->handle();
  // The slot is emptied before DestroyWindow, whose messages still reach the object, now held in
  // gone_.
  gone_.push_back(std::move(w));
  if (handle && IsWindow(handle)) DestroyWindow(handle);
}

bool Win32Windows::take_key(const MSG& msg) {
  // Only a key-down of Esc or Enter is handled; anything else goes on to the loop.
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_ESCAPE && msg.wParam != VK_RETURN)) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  bool ours = false;
  for (const auto& w : windows_) {
    if (w && w->handle() == root) ours = true;
  }
  if (!ours) return false;  // an open list's popup, for one, keeps its keys
  if (msg.wParam == VK_RETURN) {
    // Enter does nothing: no default button, and no character for the name box.
    DispatchMessageW(&msg);
    return true;
  }
  if (is_dropped_list(GetFocus())) return false;  // Esc closes the open list
  SendMessageW(root, WM_CLOSE, 0, 0);
  return true;
}

void Win32Windows::run_loop() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!take_key(msg)) {
      HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
      if (root == nullptr || !IsDialogMessageW(root, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    // Freed only after dispatch returns, so a window ended inside its own handler is not deleted
    // under it.
    gone_.clear();
  }
}

void Win32Windows::quit_loop() { PostQuitMessage(0); }

bool Win32Windows::action_waiting() const { return is_waiting(); }

void Win32Windows::cancel_action() { cancel_waiting(); }

}  // namespace miaohui::win32
