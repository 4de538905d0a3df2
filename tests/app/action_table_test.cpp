// The click actions and the controls the code names, against the designs, without a toolkit:
// a front end binds by control name and skips a name its window lacks, so a renamed control
// would otherwise leave its action silently unbound.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "app/action_table.h"
#include "app/designs.h"
#include "request/picture_kind.h"

namespace miaohui {
namespace {

const ControlRow* find_control(WindowId window, std::string_view name) {
  for (const ControlRow& row : design_of(window).controls) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

TEST(ActionTable, EveryClickNamesOneButtonOfItsWindow) {
  std::set<std::pair<WindowId, std::string_view>> bound;
  auto check = [&](WindowId window, std::string_view control) {
    const ControlRow* row = find_control(window, control);
    ASSERT_NE(row, nullptr) << control;
    EXPECT_EQ(row->kind, ControlKind::push_button) << control;
    EXPECT_TRUE(bound.emplace(window, control).second) << control << " carries two actions";
  };
  for (const ActionRow& row : action_rows()) check(row.window, row.control);
  for (const PictureKind& kind : picture_kinds()) {
    check(WindowId::main, kind.button);
    if (kind.has_option_list()) {
      const ControlRow* list = find_control(WindowId::main, kind.option_list);
      ASSERT_NE(list, nullptr) << kind.option_list;
      EXPECT_EQ(list->kind, ControlKind::drop_down_list) << kind.option_list;
    }
  }
}

TEST(ActionTable, TheControlsTheActionsReadAndWriteAreInTheMainWindow) {
  const ControlRow* name = find_control(WindowId::main, name_control);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->kind, ControlKind::edit_box);
  const ControlRow* picture = find_control(WindowId::main, picture_control);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->kind, ControlKind::picture_box);
}

}  // namespace
}  // namespace miaohui
