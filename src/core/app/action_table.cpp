#include "app/action_table.h"

#include <array>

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

}  // namespace miaohui
