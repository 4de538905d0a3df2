#pragma once

#include <windows.h>

#include <memory>

namespace miaohui::winapi {

// Each kind of handle owned once: closed by its holder's destructor on every way out.
struct KernelHandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
// A kernel object (a file); INVALID_HANDLE_VALUE is stored as empty.
using UniqueHandle = std::unique_ptr<void, KernelHandleCloser>;

inline UniqueHandle own_handle(HANDLE handle) {
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace miaohui::winapi
