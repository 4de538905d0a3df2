#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <vector>

#include "app/designs.h"

namespace miaohui::win32 {

class AppWindow;

// The program's windows: one entry a design, holding its live window or none. The process
// runs while a window is alive; the destruction of the last one, once the loop has started,
// posts the quit message.
class WindowTable {
 public:
  WindowTable();
  ~WindowTable();
  WindowTable(const WindowTable&) = delete;
  WindowTable& operator=(const WindowTable&) = delete;

  // Brings a live window forward, or creates, shows and activates the design's window. True
  // when the window is alive on return.
  bool load_window(WindowId id);
  // Marks the window and posts it the private message that destroys it once the running
  // handler has returned. A window that is not loaded is a fatal error.
  void destroy_window(WindowId id);
  // Takes and dispatches messages until the quit message; returns at once when no window
  // is alive.
  void message_loop();
  // The welcome window's enter action: the main window first, then the welcome window goes.
  void enter_main_window();

  AppWindow* window(WindowId id) const;
  bool alive(WindowId id) const;
  bool any_alive() const;
  bool loop_started() const { return loop_started_; }

  // From the windows: a close request (destroyed at once, or, while an action waits for a
  // download, the download is cancelled and the window goes when the action returns), the
  // private message, and the end of a native window (the end-of-window rule).
  void close_requested(AppWindow& window);
  void destroy_message(AppWindow& window);
  void window_gone(AppWindow& window);
  // Carries out the closes requested while an action waited; called when an action returns.
  void carry_out_held();

 private:
  std::unique_ptr<AppWindow>& entry(WindowId id) { return entries_[static_cast<std::size_t>(id)]; }
  const std::unique_ptr<AppWindow>& entry(WindowId id) const { return entries_[static_cast<std::size_t>(id)]; }
  // Handles Esc and Enter for the program's windows; true when the message was used up.
  bool take_key(const MSG& msg);

  std::array<std::unique_ptr<AppWindow>, 2> entries_;
  // Windows whose native window is gone, freed once their own handler has returned.
  std::vector<std::unique_ptr<AppWindow>> gone_;
  bool loop_started_ = false;
};

}  // namespace miaohui::win32
