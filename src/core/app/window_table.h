#pragma once

#include <array>
#include <cstddef>

#include "app/designs.h"

namespace miaohui {

// What the window table asks of a front end: the window-system calls, one a method. The front
// end keeps the live windows; the table keeps the rules.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Makes the design's window and shows it in front; false when it cannot be made.
  virtual bool create_window(WindowId id) = 0;
  // Brings a live window forward: restored when minimised, else raised and activated.
  virtual void bring_forward(WindowId id) = 0;
  // Posts the window the private message that destroys it once the running handler has
  // returned; the front end hands it back through WindowTable::destroy_message.
  virtual void post_destroy_message(WindowId id) = 0;
  // Hides the window and frees it once control is back in the message loop.
  virtual void destroy(WindowId id) = 0;
  // Runs the message loop until quit_loop is called.
  virtual void run_loop() = 0;
  virtual void quit_loop() = 0;
  // True while an action runs and waits (for a download).
  virtual bool action_waiting() const = 0;
  // Asks the waiting action to end early; it still returns in its own time.
  virtual void cancel_action() = 0;
};

// The program's windows: one entry a design, each live or not. The process runs while a
// window is alive; the destruction of the last one, once the loop has started, ends the loop.
// A window is destroyed only outside an action: a close request during an action is held and
// carried out when the action returns.
class WindowTable {
 public:
  explicit WindowTable(WindowSystem& system) : system_(system) {}
  WindowTable(const WindowTable&) = delete;
  WindowTable& operator=(const WindowTable&) = delete;

  // Brings a live window forward, or creates and shows the design's window (a window whose
  // destruction is pending is destroyed first). True when the window is alive on return.
  bool load_window(WindowId id);

  // Marks the window and posts it the private message that destroys it once the running
  // handler has returned. A window that is not loaded is a fatal error.
  void destroy_window(WindowId id);

  // Runs the message loop while a window is alive; returns at once when none is.
  void message_loop();

  // The welcome window's enter action: the main window first, then the welcome window goes.
  void enter_main_window();

  bool alive(WindowId id) const { return entry(id).alive; }
  bool any_alive() const;
  bool loop_started() const { return loop_started_; }
  bool destroy_pending(WindowId id) const { return entry(id).destroy_pending; }

  // The private message reached the window: a pending destruction is requested now; a stray
  // message, or one whose destruction was carried out otherwise, does nothing.
  void destroy_message(WindowId id);

  // A close request or the private message: destroys the window now, or, while an action
  // waits, cancels the action's wait and holds the request until the action has returned.
  // True when the window is gone.
  bool destroy_requested(WindowId id);

  // Whether the window is gone or going: no new action may start on it.
  bool closing(WindowId id) const { return !entry(id).alive || entry(id).held; }

  // Carries out the requests held during an action; called when an action returns.
  void carry_out_held();

 private:
  struct Entry {
    bool alive = false;
    bool destroy_pending = false;
    bool held = false;
  };

  Entry& entry(WindowId id) { return entries_[static_cast<std::size_t>(id)]; }
  const Entry& entry(WindowId id) const { return entries_[static_cast<std::size_t>(id)]; }
  void destroy_now(WindowId id);

  WindowSystem& system_;
  std::array<Entry, 2> entries_{};
  bool loop_started_ = false;
};

}  // namespace miaohui
