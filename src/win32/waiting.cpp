#include "win32/waiting.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>
#include <thread>
#include <vector>

#include "win32/app_window.h"
#include "winapi/handles.h"

namespace miaohui::win32 {

namespace {

bool waiting = false;                      // UI thread only
const std::function<void()>* running_cancel = nullptr;
bool cancelled = false;

constexpr UINT dispatched = PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;

class BusyCursor {
 public:
  BusyCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~BusyCursor() {
    SetCursor(old_ ? old_ : LoadCursorW(nullptr, IDC_ARROW));
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  HCURSOR old_;
};

// Input taken out of the queue during a wait, so that every message can be looked at for a
// close request, not only the first of its kind: Esc behind another key, the close box behind
// another click on the frame. Held in order and posted back when the wait ends, ahead of any
// input that comes later, so that the windows take it after the action has returned.
class HeldInput {
 public:
  void take(const MSG& msg) {
    // The pointer's way is not kept, only where it ended.
    if (is_move(msg.message) && !held_.empty() && held_.back().message == msg.message &&
        held_.back().hwnd == msg.hwnd) {
      held_.back() = msg;
      return;
    }
    if (held_.size() < most_held) held_.push_back(msg);
  }
  // Input for a window that is closing goes nowhere.
  void drop_for(HWND root) {
    std::erase_if(held_, [root](const MSG& msg) { return msg.hwnd && GetAncestor(msg.hwnd, GA_ROOT) == root; });
  }
  void post_back() {
    for (const MSG& msg : held_) {
      if (msg.hwnd != nullptr && IsWindow(msg.hwnd)) PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    }
    held_.clear();
  }

 private:
  static constexpr std::size_t most_held = 4096;  // a key held down through a long wait stays bounded
  static bool is_move(UINT message) { return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE; }
  std::vector<MSG> held_;
};

// Whether msg asks for its window to close: Esc, Alt+F4 (F4 as a system key: Alt is down) or a
// click on the close box.
bool is_close_request(const MSG& msg) {
  return (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) ||
         (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) ||
         (msg.message == WM_NCLBUTTONDOWN && msg.wParam == HTCLOSE);
}

// The program's window that msg is for, or nullptr.
HWND app_window_of(const MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  return root != nullptr && AppWindow::is_app_window(root) ? root : nullptr;
}

// Takes every input message queued so far; a close request is passed to its window as
// WM_CLOSE, once, and the input held for that window is dropped.
void take_input(HeldInput& held, std::vector<HWND>& closing) {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD | PM_QS_INPUT)) {
    HWND window = app_window_of(msg);
    if (window != nullptr && std::find(closing.begin(), closing.end(), window) != closing.end()) continue;
    if (window != nullptr && is_close_request(msg)) {
      closing.push_back(window);
      held.drop_for(window);
      SendMessageW(window, WM_CLOSE, 0, 0);
      continue;
    }
    held.take(msg);
  }
}

}  // namespace

bool is_waiting() { return waiting; }

void cancel_waiting() {
  if (!waiting || cancelled) return;
  cancelled = true;
  if (running_cancel && *running_cancel) (*running_cancel)();
}

void run_waiting(const std::function<void()>& call, const std::function<void()>& cancel) {
  if (!call) return;
  if (waiting) {
    call();
    return;
  }
  winapi::UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done) {
    call();
    return;
  }

  std::exception_ptr error;
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        call();
      } catch (...) {
        error = std::current_exception();
      }
      SetEvent(done.get());
    });
  } catch (const std::system_error&) {
    call();  // no thread to be had: the call blocks the windows, as a plain call would
    return;
  }

  waiting = true;
  cancelled = false;
  running_cancel = &cancel;
  {
    BusyCursor cursor;
    HANDLE handle = done.get();
    HeldInput held;
    std::vector<HWND> closing;
    bool quit = false;
    int quit_code = 0;
    for (;;) {
      // Wakes for the call's end, for messages the wait dispatches, and for new input, which
      // is only looked at for a close request.
      const DWORD woke = MsgWaitForMultipleObjectsEx(1, &handle, 100, QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_INPUT, 0);
      if (woke == WAIT_OBJECT_0) break;
      MSG msg{};
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | dispatched)) {
        if (msg.message == WM_QUIT) {
          quit = true;
          quit_code = static_cast<int>(msg.wParam);
          continue;
        }
        DispatchMessageW(&msg);
      }
      take_input(held, closing);
    }
    held.post_back();
    if (quit) PostQuitMessage(quit_code);
  }
  running_cancel = nullptr;
  waiting = false;
  worker.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace miaohui::win32
