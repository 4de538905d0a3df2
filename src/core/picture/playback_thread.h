#pragma once

// Plays an animated GIF on a thread of its own: the thread steps the playback model at the
// frames' delays, blends the composed picture over the background into an opaque canvas under
// the playback lock, and tells its owner a frame is ready. Drawing reads that canvas under the
// same lock (draw). No toolkit: the owner turns "frame ready" into a repaint its own way.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "picture/canvas.h"
#include "picture/decode.h"
#include "picture/placement.h"

namespace miaohui {

// The playback thread's name, as the system shows it (Linux).
inline constexpr char playback_thread_name[] = "gif-playback";

class PlaybackThread {
 public:
  // background is 0xFFRRGGBB. frame_ready runs on the playback thread after each composed
  // frame, outside the lock; it may take the lock through draw.
  PlaybackThread(std::unique_ptr<GifPlayback> gif, std::uint32_t background, const CanvasMaker& make_canvas,
                 std::function<void()> frame_ready);
  ~PlaybackThread();  // stops the thread and waits for it

  PlaybackThread(const PlaybackThread&) = delete;
  PlaybackThread& operator=(const PlaybackThread&) = delete;

  bool ok() const { return composed_ != nullptr; }  // false when memory could not be had
  Size size() const;                                // the logical screen; empty when !ok()

  // Starts the thread; later calls do nothing.
  void start();
  // Asks the thread to stop and waits until it has: no frame_ready runs after it returns.
  void stop();

  bool started() const { return started_; }
  bool running() const { return running_.load(); }

  // Calls draw(const Canvas* frame) under the playback lock: the composed picture, or nullptr
  // before the first frame has been composed.
  template <class Draw>
  void draw(Draw&& draw) {
    std::lock_guard guard(lock_);
    draw(has_frame_ ? static_cast<const Canvas*>(composed_.get()) : nullptr);
  }

 private:
  void run();
  int compose_next();
  bool wait_until(std::chrono::steady_clock::time_point until) const;

  std::unique_ptr<GifPlayback> gif_;
  std::uint32_t background_;
  std::function<void()> frame_ready_;

  std::mutex lock_;                  // the playback lock: guards gif_, composed_, has_frame_
  std::unique_ptr<Canvas> composed_;  // opaque, logical-screen size
  bool has_frame_ = false;

  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> running_{false};
  bool started_ = false;  // owner's thread only
  std::thread thread_;
};

}  // namespace miaohui
