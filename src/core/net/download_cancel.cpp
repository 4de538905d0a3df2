/*
 * A mutex-guarded cancel flag: raise sets it and, under the same lock, calls the wake callback
 * that set_wake installed, if there is one.
 */
#include "net/http_download.h"

namespace miaohui {

void DownloadCancel::raise() {
  std::lock_guard guard(mutex_);
  raised_ = true;
  if (wake_) wake_();
}

bool DownloadCancel::raised() const {
  std::lock_guard guard(mutex_);
  return raised_;
}

void DownloadCancel::set_wake(std::function<void()> wake) {
  std::lock_guard guard(mutex_);
  wake_ = std::move(wake);
}

}  // namespace miaohui
