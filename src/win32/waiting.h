#pragma once

#include <windows.h>

#include <functional>

namespace miaohui::win32 {

// Runs a blocking call on a worker thread while the UI thread waits in a loop that
// dispatches paint, posted and sent messages and holds user input back: windows repaint and an
// animation plays, clicks and keys are posted back when the wait ends, in order, so that the
// windows take them after the action has returned. Shows the busy cursor meanwhile (the
// program's windows answer WM_SETCURSOR with it while is_waiting()). A close request among the
// input of the wait (Esc, Alt+F4, a click on the close box, wherever it stands in the queue)
// is passed to its window as WM_CLOSE at once, and the input held for that window is dropped;
// the window table then cancels the wait (cancel_waiting). Calls never nest: one made during a
// wait runs in place.
void run_waiting(const std::function<void()>& call, const std::function<void()>& cancel);

// True while run_waiting waits.
bool is_waiting();

// Runs the waiting call's cancel, once a wait; nothing when no call waits.
void cancel_waiting();

}  // namespace miaohui::win32
