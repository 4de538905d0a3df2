// The window-table rules over a recording window system, without a toolkit: loading, the
// deferred destroy with its pending flag, the end-of-window rule with the loop-started flag,
// and requests held and cancelled during an action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/fatal_error.h"
#include "app/window_table.h"

namespace miaohui {

struct FatalError {
  std::string message;
};

namespace {

// The front end's report ends the process; here it ends the test step instead.
class ThrowingReport final : public FatalErrorReport {
 public:
  [[noreturn]] void report(std::string_view message, std::int32_t) override { throw FatalError{std::string(message)}; }
};

// Records each call as one word and the window it names.
class RecordingSystem final : public WindowSystem {
 public:
  std::vector<std::string> calls;
  bool waiting = false;
  bool create_fails = false;
  WindowTable* table = nullptr;  // run_loop hands the posted messages back to it

  bool create_window(WindowId id) override { return record("create", id), !create_fails; }
  void bring_forward(WindowId id) override { record("forward", id); }
  void post_destroy_message(WindowId id) override {
    record("post", id);
    posted.push_back(id);
  }
  void destroy(WindowId id) override { record("destroy", id); }
  void run_loop() override {
    calls.push_back("run");
    // The loop delivers what was posted, as long as it runs.
    while (!posted.empty() && !quit) {
      const WindowId id = posted.front();
      posted.erase(posted.begin());
      table->destroy_message(id);
    }
  }
  void quit_loop() override {
    calls.push_back("quit");
    quit = true;
  }
  bool action_waiting() const override { return waiting; }
  void cancel_action() override { calls.push_back("cancel"); }

  std::vector<WindowId> posted;
  bool quit = false;

 private:
  void record(const char* what, WindowId id) {
    calls.push_back(std::string(what) + (id == WindowId::welcome ? " welcome" : " main"));
  }
};

using Calls = std::vector<std::string>;

class WindowTableRules : public ::testing::Test {
 protected:
  WindowTableRules() {
    system.table = &table;
    set_fatal_error_report(&report);
  }
  ~WindowTableRules() override { set_fatal_error_report(nullptr); }
  ThrowingReport report;
  RecordingSystem system;
  WindowTable table{system};
};

TEST_F(WindowTableRules, LoadCreatesOnceThenBringsForward) {
  EXPECT_TRUE(table.load_window(WindowId::welcome));
  EXPECT_TRUE(table.load_window(WindowId::welcome));
  EXPECT_EQ(system.calls, (Calls{"create welcome", "forward welcome"}));
  EXPECT_TRUE(table.alive(WindowId::welcome));
  EXPECT_FALSE(table.alive(WindowId::main));

  system.create_fails = true;
  EXPECT_FALSE(table.load_window(WindowId::main));
  EXPECT_FALSE(table.alive(WindowId::main));
}

TEST_F(WindowTableRules, DestroyWaitsForThePrivateMessageAndAStrayOneDoesNothing) {
  table.load_window(WindowId::welcome);
  table.destroy_window(WindowId::welcome);
  EXPECT_TRUE(table.alive(WindowId::welcome)) << "nothing is destroyed inside the handler";
  EXPECT_TRUE(table.destroy_pending(WindowId::welcome));
  EXPECT_FALSE(table.closing(WindowId::welcome)) << "pending is not yet going";

  table.destroy_message(WindowId::welcome);
  EXPECT_FALSE(table.alive(WindowId::welcome));
  table.destroy_message(WindowId::welcome);
  EXPECT_EQ(system.calls, (Calls{"create welcome", "post welcome", "destroy welcome"}));
}

TEST_F(WindowTableRules, LoadingAWindowWhoseDestroyIsPendingMakesANewOne) {
  table.load_window(WindowId::welcome);
  table.destroy_window(WindowId::welcome);
  EXPECT_TRUE(table.load_window(WindowId::welcome));
  EXPECT_FALSE(table.destroy_pending(WindowId::welcome));
  table.destroy_message(WindowId::welcome);  // the old window's message: the new one stays
  EXPECT_TRUE(table.alive(WindowId::welcome));
  EXPECT_EQ(system.calls, (Calls{"create welcome", "post welcome", "destroy welcome", "create welcome"}));
}

TEST_F(WindowTableRules, DestroyingAWindowThatIsNotLoadedIsFatal) {
  try {
    table.destroy_window(WindowId::main);
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message, "指定窗口或窗口组件不存在或尚未载入");
  }
}

TEST_F(WindowTableRules, TheLastWindowEndsTheLoopOnlyOnceItHasStarted) {
  // Before the loop: the windows come and go, the loop is not asked to end.
  table.load_window(WindowId::welcome);
  EXPECT_TRUE(table.destroy_requested(WindowId::welcome));
  EXPECT_FALSE(table.any_alive());
  table.message_loop();
  EXPECT_TRUE(table.loop_started());
  EXPECT_EQ(system.calls, (Calls{"create welcome", "destroy welcome"})) << "no window: no loop";

  // In the loop: entering the main window leaves one window; closing that one ends the loop.
  system.calls.clear();
  table.load_window(WindowId::welcome);
  table.enter_main_window();
  table.message_loop();
  EXPECT_EQ(system.calls, (Calls{"create welcome", "create main", "post welcome", "run", "destroy welcome"}));
  EXPECT_TRUE(table.alive(WindowId::main));
  EXPECT_TRUE(table.destroy_requested(WindowId::main));
  EXPECT_EQ(system.calls.back(), "quit");
}

TEST_F(WindowTableRules, ACloseDuringAnActionIsHeldCancelsTheWaitAndIsCarriedOutAfter) {
  table.load_window(WindowId::welcome);
  table.load_window(WindowId::main);
  system.calls.clear();

  system.waiting = true;
  EXPECT_FALSE(table.destroy_requested(WindowId::main));
  EXPECT_TRUE(table.alive(WindowId::main));
  EXPECT_TRUE(table.closing(WindowId::main)) << "no new action on a window that is going";
  EXPECT_FALSE(table.closing(WindowId::welcome));
  EXPECT_EQ(system.calls, (Calls{"cancel"}));

  system.waiting = false;
  table.carry_out_held();
  EXPECT_FALSE(table.alive(WindowId::main));
  EXPECT_TRUE(table.alive(WindowId::welcome));
  table.carry_out_held();
  EXPECT_EQ(system.calls, (Calls{"cancel", "destroy main"}));
}

}  // namespace
}  // namespace miaohui
