#pragma once

#include <functional>

class QWidget;

namespace miaohui::qt {

// Runs a blocking call on a worker thread while the UI thread waits in a nested event loop:
// windows repaint, animations play, timers and queued calls run. User input (clicks, keys,
// wheel, typed text) is held back and delivered in order after the call returns, so that
// actions never overlap; Escape and close requests are not held, so that a window can be
// closed during the wait (its window decides what that means, see cancel_waiting). Shows
// the busy cursor meanwhile. An exception of the call is thrown again on the caller's
// thread. Calls never overlap: one made while another runs (from a timer inside the wait, or
// from another thread) waits for it to finish and then runs in place.
//
// cancel, when given, is called on the UI thread by cancel_waiting to make the running call
// end early; the wait still lasts until the call has returned.
void run_waiting(const std::function<void()>& call, const std::function<void()>& cancel = {});

// True while run_waiting is waiting (an action is running).
bool is_waiting();

// From the UI thread: asks the running call to end early, through the cancel it was given.
// Nothing happens when no call runs or it has no cancel.
void cancel_waiting();

// Drops the input held back for a window (a top-level widget) and its controls: the window
// is going, and nothing it was sent may start anything now.
void drop_held_input(const QWidget* window);

template <class Call>
auto run_waiting_for(Call&& call, const std::function<void()>& cancel = {}) {
  decltype(call()) result{};
  run_waiting([&] { result = call(); }, cancel);
  return result;
}

}  // namespace miaohui::qt
