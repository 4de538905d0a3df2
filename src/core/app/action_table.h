#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "app/designs.h"
#include "common/bytes.h"

namespace miaohui {

// What a click does, for every click but the fifteen picture kinds, which come from the kind
// table (request/picture_kind.h).
enum class Action {
  join_group,         // open the group-join page
  chat,               // open the chat-with-contact page
  enter_main_window,  // the main window first, then the welcome window goes
  save_picture,       // save the picture box's bytes to the desktop
};

struct ActionRow {
  WindowId window;
  std::string_view control;  // a push button of that window's design
  Action action;
};

// The click actions by window and control name; each front end binds them to its buttons.
std::span<const ActionRow> action_rows();

struct PictureKind;

// What the front end does for a click, bound to one button of a window.
struct ClickHandlers {
  std::function<void(std::string_view control, Action action)> action;
  std::function<void(std::string_view control, const PictureKind& kind)> picture_kind;
};

// Hands each button of the window's design that does something to its handler: the action
// rows of that window in the table's order, then, in the main window, the button of each
// picture kind in the kind table's order.
void bind_clicks(WindowId window, const ClickHandlers& handlers);

class WindowTable;

// Carries out one action: a link opens in the browser, the main window is entered through the
// window table, the save writes what shown_picture gives (the picture box's bytes; asked for
// only by the save).
void run_action(Action action, WindowTable& table, const std::function<const Bytes&()>& shown_picture);

}  // namespace miaohui
