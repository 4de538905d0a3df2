#include "picture/playback_thread.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "common/allocation.h"

namespace miaohui {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds wait_step{10};

}  // namespace

PlaybackThread::PlaybackThread(std::unique_ptr<GifPlayback> gif, std::uint32_t background,
                               const CanvasMaker& make_canvas, std::function<void()> frame_ready)
    : gif_(std::move(gif)), background_(background), frame_ready_(std::move(frame_ready)) {
  if (!gif_ || gif_->width() <= 0 || gif_->height() <= 0) return;
  composed_ = make_canvas(gif_->width(), gif_->height());
  if (composed_) fill(*composed_, background_);
}

PlaybackThread::~PlaybackThread() { stop(); }

Size PlaybackThread::size() const {
  if (!composed_) return {};
  return {composed_->width(), composed_->height()};
}

void PlaybackThread::start() {
  if (started_ || !ok()) return;
  started_ = true;
  running_ = true;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    running_ = false;  // no thread to be had: the box keeps showing its background
  }
}

void PlaybackThread::stop() {
  stop_requested_ = true;
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

// Steps the model and blends its picture into the canvas; the frame's delay in ms.
int PlaybackThread::compose_next() {
  std::lock_guard guard(lock_);
  const int delay_ms = gif_->step();
  if (blend_onto(gif_->composed(), background_, *composed_)) has_frame_ = true;
  return delay_ms;
}

// Sleeps in steps of 10 ms until `until`; false when a stop was requested meanwhile.
bool PlaybackThread::wait_until(Clock::time_point until) const {
  while (!stop_requested_) {
    const auto now = Clock::now();
    if (now >= until) return true;
    std::this_thread::sleep_for(std::min<Clock::duration>(wait_step, until - now));
  }
  return false;
}

void PlaybackThread::run() {
#if defined(__linux__)
  // Named so that it can be told apart in a debugger, top or /proc.
  pthread_setname_np(pthread_self(), playback_thread_name);
#endif
  try {
    const RecoverableAllocation picture_memory;
    while (!stop_requested_) {
      const auto began = Clock::now();
      int delay_ms = compose_next();
      if (stop_requested_) break;
      frame_ready_();
      if (delay_ms <= 0) delay_ms = zero_delay_frame_ms;  // never spins
      if (!wait_until(began + milliseconds(delay_ms))) break;
    }
  } catch (...) {
    // A step that cannot get its memory ends the animation; the last frame stays shown.
  }
  running_ = false;
}

}  // namespace miaohui
