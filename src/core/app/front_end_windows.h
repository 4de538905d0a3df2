#pragma once

#include "app/window_table.h"

namespace miaohui {

// The window table as a front end's own windows reach it. The front end (Derived) keeps one
// live window object of its kind (Window, which knows its id()) per design and finds it with
// `Window* window(WindowId) const`. A window object the table no longer holds (replaced by a
// new one of its design, or ended) is already going: its requests and messages do nothing.
template <class Derived, class Window>
class FrontEndWindows : public WindowTable {
 public:
  using WindowTable::WindowTable;

  // A close request from the window; true when the window is gone.
  bool destroy_requested(const Window& window) {
    if (!current(window)) return true;
    return WindowTable::destroy_requested(window.id());
  }
  // The private message reached the window.
  void destroy_message(const Window& window) {
    if (current(window)) WindowTable::destroy_message(window.id());
  }
  // Whether the window is gone or going: no new action may start on it.
  bool closing(const Window& window) const { return !current(window) || WindowTable::closing(window.id()); }
  bool destroy_pending(const Window& window) const {
    return current(window) && WindowTable::destroy_pending(window.id());
  }
  using WindowTable::closing;
  using WindowTable::destroy_message;
  using WindowTable::destroy_pending;
  using WindowTable::destroy_requested;

 protected:
  // Whether window is the one the table holds for its design.
  bool current(const Window& window) const {
    return static_cast<const Derived&>(*this).window(window.id()) == &window;
  }
};

}  // namespace miaohui
