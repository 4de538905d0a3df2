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

// Alt presses at the head of the input queue, taken out so that the key behind them can be
// looked at: Alt+F4 queues as Alt, then F4. Held in order and delivered when the wait ends,
// before anything queued behind them.
void hold_leading_alt(std::vector<MSG>& held) {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD | PM_QS_INPUT) &&
         msg.message == WM_SYSKEYDOWN && msg.wParam == VK_MENU) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD | PM_QS_INPUT)) return;
    held.push_back(msg);
  }
}

// As the message loop delivers input to the program's windows.
void deliver(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root == nullptr || !IsDialogMessageW(root, &msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A close request waiting in the queue as input: Esc, Alt+F4 or a click on a window's close
// box. Looked at, not taken; the program's window it is for, or nullptr.
HWND close_input_waiting() {
  MSG msg{};
  const auto ours = [](HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    return AppWindow::is_app_window(root) ? root : nullptr;
  };
  if (PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE | PM_NOYIELD) && msg.wParam == VK_ESCAPE) {
    return ours(msg.hwnd);
  }
  if (PeekMessageW(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE | PM_NOYIELD) && msg.wParam == VK_F4) {
    return ours(msg.hwnd);
  }
  if (PeekMessageW(&msg, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE | PM_NOYIELD) &&
      msg.wParam == HTCLOSE) {
    return ours(msg.hwnd);
  }
  return nullptr;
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
    std::vector<MSG> held;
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
      hold_leading_alt(held);
      if (HWND closing = close_input_waiting()) SendMessageW(closing, WM_CLOSE, 0, 0);
    }
    for (MSG& msg : held) deliver(msg);
    if (quit) PostQuitMessage(quit_code);
  }
  running_cancel = nullptr;
  waiting = false;
  worker.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace miaohui::win32
