// The click actions and the controls the code names, against the designs, without a toolkit:
// a front end binds by control name and skips a name its window lacks, so a renamed control
// would otherwise leave its action silently unbound.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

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

// What each front end binds: the welcome window's three actions and no picture kind; the main
// window's two actions, then the fifteen kinds in button order, each on its own button.
TEST(ActionTable, BindClicksGivesEachWindowItsButtons) {
  struct Bound {
    std::string control;
    std::string what;
    bool operator==(const Bound&) const = default;
  };
  auto bound_in = [](WindowId window) {
    std::vector<Bound> bound;
    bind_clicks(window, {[&](std::string_view control, Action action) {
                           bound.push_back({std::string(control), "action " + std::to_string(static_cast<int>(action))});
                         },
                         [&](std::string_view control, const PictureKind& kind) {
                           bound.push_back({std::string(control), "kind " + std::string(kind.button)});
                         }});
    return bound;
  };
  auto action = [](Action a) { return "action " + std::to_string(static_cast<int>(a)); };

  EXPECT_EQ(bound_in(WindowId::welcome), (std::vector<Bound>{{"按钮1", action(Action::join_group)},
                                                             {"按钮2", action(Action::chat)},
                                                             {"按钮3", action(Action::enter_main_window)}}));
  const std::vector<Bound> main = bound_in(WindowId::main);
  ASSERT_EQ(main.size(), 2u + 15u);
  EXPECT_EQ(main[0], (Bound{"按钮7", action(Action::save_picture)}));
  EXPECT_EQ(main[1], (Bound{"按钮18", action(Action::chat)}));
  for (std::size_t i = 2; i < main.size(); ++i) {
    EXPECT_EQ(main[i].what, "kind " + main[i].control) << "a kind is bound to its own button";
    EXPECT_EQ(main[i].control, std::string(picture_kinds()[i - 2].button)) << "in the kind table's order";
  }
}

}  // namespace
}  // namespace miaohui
