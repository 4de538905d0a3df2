/*
 * Keeps the click actions of both windows in one fixed table and binds a window's buttons: its
 * table rows in table order first, then, for the main window only, one picture-kind handler per
 * kind.
 */
#include "app/action_table.h"

#include <array>

#include "request/picture_kind.h"

namespace miaohui {

namespace {

constexpr std::array<ActionRow, 5> rows{{
    {WindowId::welcome, "按钮1", Action::join_group},
    {WindowId::welcome, "按钮2", Action::chat},
    {WindowId::welcome, "按钮3", Action::enter_main_window},
    {WindowId::main, "按钮7", Action::save_picture},
    {WindowId::main, "按钮18", Action::chat},
}};

}  // namespace

std::span<const ActionRow> action_rows() { return rows; }

void bind_clicks(WindowId window, const ClickHandlers& handlers) {
  for (const ActionRow& row : rows) {
    if (row.window == window) handlers.action(row.control, row.action);
  }
  // Picture-kind buttons exist in the main window only, so any other window stops here.
  if (window != WindowId::main) return;
  for (const PictureKind& kind : picture_kinds()) handlers.picture_kind(kind.button, kind);
}

}  // namespace miaohui
