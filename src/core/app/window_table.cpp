/*
 * Keeps each window's alive, destroy-pending and held flags and drives the WindowSystem.
 * Destruction runs from destroy_window to the posted message and then to destroy_requested, which
 * defers to carry_out_held while an action waits.
 */
#include "app/window_table.h"

#include "app/fatal_error.h"

namespace miaohui {

bool WindowTable::any_alive() const {
  for (const Entry& e : entries_) {
    if (e.alive) return true;
  }
  return false;
}

bool WindowTable::load_window(WindowId id) {
  Entry& e = entry(id);
  if (e.alive && !e.destroy_pending) {
    system_.bring_forward(id);
    return true;
  }
  // A pending destruction is finished at once, so that a fresh window replaces it.
  if (e.alive) destroy_now(id);
  if (!system_.create_window(id)) return false;
  // Clears any flags left from before the window was made.
  e = Entry{};
  e.alive = true;
  return true;
}

void WindowTable::destroy_window(WindowId id) {
  Entry& e = entry(id);
  if (!e.alive) fatal_error("指定窗口或窗口组件不存在或尚未载入", 0);
  e.destroy_pending = true;
  system_.post_destroy_message(id);
}

void WindowTable::destroy_message(WindowId id) {
  Entry& e = entry(id);
  // A late message, arriving after destroy_now has reset the entry, finds the flags cleared and
  // does nothing.
  if (!e.alive || !e.destroy_pending) return;
  e.destroy_pending = false;
  destroy_requested(id);
}

bool WindowTable::destroy_requested(WindowId id) {
  Entry& e = entry(id);
  if (!e.alive) return true;
  // Cancels the wait; carry_out_held destroys the window once the action returns.
  if (system_.action_waiting()) {
    e.held = true;
    system_.cancel_action();
    return false;
  }
  destroy_now(id);
  return true;
}

void WindowTable::carry_out_held() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].held) {
      entries_[i].held = false;
      if (entries_[i].alive) destroy_now(static_cast<WindowId>(i));
    }
  }
}

void WindowTable::destroy_now(WindowId id) {
  entry(id) = Entry{};
  system_.destroy(id);
  // End of a window: when it was the last one and the loop runs, the loop ends.
  if (!any_alive() && loop_started_) system_.quit_loop();
}

void WindowTable::message_loop() {
  loop_started_ = true;
  if (!any_alive()) return;
  system_.run_loop();
}

void WindowTable::enter_main_window() {
  load_window(WindowId::main);
  destroy_window(WindowId::welcome);
}

}  // namespace miaohui
