/*
 * Dispatches one Action: the link actions hand a page to the system opener, entering goes to the
 * window table, and the shown picture is fetched only when saving.
 */
#include "app/action_table.h"
#include "app/window_table.h"
#include "desktop/links.h"
#include "desktop/save.h"

namespace miaohui {

void run_action(Action action, WindowTable& table, const std::function<const Bytes&()>& shown_picture) {
  switch (action) {
    case Action::join_group:
      open_link(group_link());
      break;
    case Action::chat:
      open_link(chat_link());
      break;
    case Action::enter_main_window:
      table.enter_main_window();
      break;
    case Action::save_picture:
      save_picture(shown_picture());
      break;
  }
}

}  // namespace miaohui
