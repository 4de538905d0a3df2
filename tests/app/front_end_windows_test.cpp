// The front ends' side of the window table: requests from the window object the table holds
// reach the rules; those from one it no longer holds (replaced, or ended) do nothing.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/front_end_windows.h"

namespace miaohui {
namespace {

// Two FakeWindow objects with the same id are still different objects, and the stale-object test
// depends on that.
struct FakeWindow {
  WindowId which;
  WindowId id() const { return which; }
};

// Private inheritance of WindowSystem lets only this class and its bases reach the overrides. Each
// override appends its name to calls, and the tests compare that log.
class FakeFrontEnd final : private WindowSystem, public FrontEndWindows<FakeFrontEnd, FakeWindow> {
 public:
  // WindowSystem is listed first, so it is constructed before FrontEndWindows receives a reference
  // to it.
  FakeFrontEnd() : FrontEndWindows(static_cast<WindowSystem&>(*this)) {}

  FakeWindow* window(WindowId id) const { return live_[static_cast<std::size_t>(id)].get(); }

  std::vector<std::string> calls;

 private:
  bool create_window(WindowId id) override {
    calls.push_back("create");
    // Assigning the slot deletes any earlier object held for this id.
    live_[static_cast<std::size_t>(id)] = std::make_unique<FakeWindow>(FakeWindow{id});
    return true;
  }
  void bring_forward(WindowId) override { calls.push_back("forward"); }
  void post_destroy_message(WindowId) override { calls.push_back("post"); }
  void destroy(WindowId) override { calls.push_back("destroy"); }
  void run_loop() override {}
  void quit_loop() override {}
  bool action_waiting() const override { return false; }
  void cancel_action() override {}

  // There are two slots, indexed by the WindowId value, so only ids that convert to 0 or 1 fit.
  std::array<std::unique_ptr<FakeWindow>, 2> live_;
};

using Calls = std::vector<std::string>;

// destroy_window only posts, so main stays alive and pending. A different object with the same id
// is answered as already going, and calls stays at create and post.
TEST(FrontEndWindows, AWindowTheTableNoLongerHoldsIsAlreadyGoing) {
  FakeFrontEnd windows;
  ASSERT_TRUE(windows.load_window(WindowId::main));
  windows.destroy_window(WindowId::main);
  const FakeWindow stale{WindowId::main};  // a replaced object of the same design

  EXPECT_TRUE(windows.destroy_requested(stale));
  windows.destroy_message(stale);
  EXPECT_TRUE(windows.closing(stale));
  EXPECT_FALSE(windows.destroy_pending(stale));
  EXPECT_EQ(windows.calls, (Calls{"create", "post"})) << "nothing reached the rules";
  EXPECT_TRUE(windows.alive(WindowId::main));
  EXPECT_TRUE(windows.destroy_pending(WindowId::main));
}

// For the held object, destroy_message carries out the destroy. A destroy request from the freshly
// loaded welcome window goes straight to destroy, without a post.
TEST(FrontEndWindows, TheHeldWindowsRequestsReachTheRules) {
  FakeFrontEnd windows;
  ASSERT_TRUE(windows.load_window(WindowId::main));
  const FakeWindow& held = *windows.window(WindowId::main);
  EXPECT_FALSE(windows.closing(held));

  windows.destroy_window(WindowId::main);
  EXPECT_TRUE(windows.destroy_pending(held));
  windows.destroy_message(held);
  EXPECT_EQ(windows.calls, (Calls{"create", "post", "destroy"}));
  EXPECT_FALSE(windows.alive(WindowId::main));

  ASSERT_TRUE(windows.load_window(WindowId::welcome));
  EXPECT_TRUE(windows.destroy_requested(*windows.window(WindowId::welcome)));
  EXPECT_EQ(windows.calls.back(), "destroy");
  EXPECT_FALSE(windows.alive(WindowId::welcome));
}

}  // namespace
}  // namespace miaohui
