#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <vector>

#include "app/front_end_windows.h"

namespace miaohui::win32 {

class AppWindow;

// The Win32 side of the window table: the rules are the table's (app/window_table.h); this
// class keeps the live AppWindow of each design, carries out the table's window-system calls
// and runs the message loop.
class Win32Windows final : private WindowSystem, public FrontEndWindows<Win32Windows, AppWindow> {
 public:
  Win32Windows();
  ~Win32Windows() override;
  Win32Windows(const Win32Windows&) = delete;
  Win32Windows& operator=(const Win32Windows&) = delete;

  // The live window of the design, or nullptr.
  AppWindow* window(WindowId id) const;

  // The native window has ended: its object is freed once its own handler has returned. A
  // window ended by anything but the table counts as destroyed.
  void window_gone(AppWindow& window);

 private:
  // Handles Esc and Enter for the program's windows; true when the message was used up.
  bool take_key(const MSG& msg);

  bool create_window(WindowId id) override;
  void bring_forward(WindowId id) override;
  void post_destroy_message(WindowId id) override;
  void destroy(WindowId id) override;
  void run_loop() override;
  void quit_loop() override;
  bool action_waiting() const override;
  void cancel_action() override;

  std::array<std::unique_ptr<AppWindow>, 2> windows_;
  // Windows taken from the table, freed once the handler that ended them has returned.
  std::vector<std::unique_ptr<AppWindow>> gone_;
};

}  // namespace miaohui::win32
