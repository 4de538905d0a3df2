#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace miaohui::win32 {

// Runs a blocking call on a worker thread while the UI thread waits in a loop that
// dispatches paint, posted and sent messages but leaves user input in the queue: windows
// repaint and an animation plays, clicks and keys are taken after the call has returned.
// Shows the busy cursor meanwhile. A close request during the wait (request_close) runs
// cancel once, so that the call can end early. Calls never nest: one made during a wait
// runs in place.
void run_waiting(const std::function<void()>& call, const std::function<void()>& cancel);

// True while run_waiting waits.
bool is_waiting();

// A window asks to close during a wait: the running call is cancelled and the window is
// kept in the list of closes to carry out once the call has returned. Nothing when no call
// waits.
void request_close(HWND window);

// The windows whose close was requested during the last wait, each once; the list is emptied.
std::vector<HWND> take_requested_closes();

}  // namespace miaohui::win32
