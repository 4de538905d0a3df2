#pragma once

#include <chrono>
#include <thread>

namespace miaohui::test {

// Polls until done() holds, for up to bound: true when it held.
template <class Done>
bool wait_for(Done done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace miaohui::test
