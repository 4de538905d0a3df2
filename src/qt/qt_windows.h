#pragma once

#include <array>
#include <memory>

#include "app/front_end_windows.h"

class QObject;

namespace miaohui::qt {

class AppWindow;

// The Qt side of the window table: the rules are the table's (app/window_table.h); this class
// keeps the live AppWindow of each design and carries out the table's window-system calls.
class QtWindows final : private WindowSystem, public FrontEndWindows<QtWindows, AppWindow> {
 public:
  QtWindows();
  ~QtWindows() override;

  AppWindow* window(WindowId id) const { return windows_[static_cast<std::size_t>(id)].get(); }

 private:
  struct LaterDelete {
    void operator()(QObject* object) const;
  };

  bool create_window(WindowId id) override;
  void bring_forward(WindowId id) override;
  void post_destroy_message(WindowId id) override;
  void destroy(WindowId id) override;
  void run_loop() override;
  void quit_loop() override;
  bool action_waiting() const override;
  void cancel_action() override;

  std::array<std::unique_ptr<AppWindow, LaterDelete>, 2> windows_;
};

}  // namespace miaohui::qt
