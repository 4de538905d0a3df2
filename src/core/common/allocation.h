#pragma once

// The program's out-of-memory policy, one rule for every allocation through operator new:
// - by default, memory that cannot be had ends the program with the fatal report naming the
//   byte count (the replaced operator new, app/allocation.cpp): a text or bytes value of the
//   program cannot go on without its memory;
// - within a RecoverableAllocation on the same thread, operator new throws std::bad_alloc
//   instead, and the owner of the scope turns it into its own defined result: a decoded
//   picture into no picture, a download body into empty Bytes (never the part that fitted).
// Builds without the replaced operator new (tests, the sanitizers) throw std::bad_alloc
// everywhere; the scopes catch it all the same.

namespace miaohui {

class RecoverableAllocation {
 public:
  RecoverableAllocation() noexcept { ++depth(); }
  ~RecoverableAllocation() { --depth(); }
  RecoverableAllocation(const RecoverableAllocation&) = delete;
  RecoverableAllocation& operator=(const RecoverableAllocation&) = delete;

  // True when the current thread is inside such a scope.
  static bool active() noexcept { return depth() > 0; }

 private:
  static int& depth() noexcept {
    thread_local int scopes = 0;
    return scopes;
  }
};

}  // namespace miaohui
