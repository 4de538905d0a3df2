// The GIF playback thread without a toolkit: over a scripted playback model, the frames it
// composes, the waits between them, stopping, and a step that runs out of memory.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "picture/blend.h"
#include "picture/playback_thread.h"
#include "support/wait.h"

namespace miaohui {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::uint32_t background = opaque_rgb(0x10, 0x20, 0x30);

// What the scripted model did, shared with the test: it outlives the model, which the thread owns.
struct Script {
  std::vector<int> delays{40};   // the delay each step returns, cycled
  int fail_at_step = 0;          // this step (1 = the first) throws std::bad_alloc; 0 never
  std::mutex lock;
  std::vector<Clock::time_point> step_times;
  std::atomic<int> frames_ready{0};

  int steps() {
    std::lock_guard guard(lock);
    return static_cast<int>(step_times.size());
  }
};

// A 2 x 1 playback: pixel 0 transparent, pixel 1 an opaque grey whose level is the step number.
class ScriptedGif final : public GifPlayback {
 public:
  explicit ScriptedGif(std::shared_ptr<Script> script) : script_(std::move(script)) {
    frame_.width = 2;
    frame_.height = 1;
    frame_.rgba.assign(8, 0);
  }
  int width() const override { return 2; }
  int height() const override { return 1; }
  int frame_count() const override { return 3; }
  int step() override {
    std::lock_guard guard(script_->lock);
    script_->step_times.push_back(Clock::now());
    const int n = static_cast<int>(script_->step_times.size());
    if (n == script_->fail_at_step) throw std::bad_alloc();
    const auto level = static_cast<std::uint8_t>(n);
    frame_.rgba = {0, 0, 0, 0, level, level, level, 255};
    return script_->delays[static_cast<std::size_t>(n - 1) % script_->delays.size()];
  }
  const Image& composed() const override { return frame_; }

 private:
  std::shared_ptr<Script> script_;
  Image frame_;
};

std::unique_ptr<PlaybackThread> make_thread(const std::shared_ptr<Script>& script,
                                            const CanvasMaker& make_canvas = make_memory_canvas) {
  return std::make_unique<PlaybackThread>(std::make_unique<ScriptedGif>(script), background, make_canvas,
                                          [script] { ++script->frames_ready; });
}

using test::wait_for;

// The composed picture's two pixels, or none before the first frame.
std::vector<std::uint32_t> shown(PlaybackThread& thread) {
  std::vector<std::uint32_t> pixels;
  thread.draw([&](const Canvas* frame) {
    if (frame) pixels.assign(frame->row(0), frame->row(0) + frame->width());
  });
  return pixels;
}

TEST(PlaybackThread, ComposesEachFrameOverTheBackgroundAndSaysSo) {
  auto script = std::make_shared<Script>();
  auto thread = make_thread(script);
  ASSERT_TRUE(thread->ok());
  EXPECT_EQ(thread->size(), (Size{2, 1}));
  EXPECT_TRUE(shown(*thread).empty()) << "no frame before the thread runs";
  EXPECT_EQ(script->steps(), 0);

  thread->start();
  EXPECT_TRUE(thread->started());
  ASSERT_TRUE(wait_for([&] { return script->frames_ready >= 3; }));
  EXPECT_TRUE(thread->running());
  const std::vector<std::uint32_t> pixels = shown(*thread);
  ASSERT_EQ(pixels.size(), 2u);
  EXPECT_EQ(pixels[0], background) << "a transparent pixel shows the background";
  const std::uint32_t level = pixels[1] & 0xFF;
  EXPECT_GE(level, 3u);
  EXPECT_EQ(pixels[1], opaque_rgb(level, level, level));

  thread->start();  // a second start does nothing
  thread->stop();
  EXPECT_FALSE(thread->running());
}

TEST(PlaybackThread, WaitsEachFramesDelayAndTheDefaultForNone) {
  struct Case {
    const char* name;
    int delay;     // as the model gives it
    int expected;  // the least time between two steps, in ms
  };
  const Case cases[] = {
      {"a delay of 30 ms", 30, 30},
      {"a delay of 0", 0, zero_delay_frame_ms},
      {"a negative delay", -20, zero_delay_frame_ms},
  };
  for (const Case& c : cases) {
    auto script = std::make_shared<Script>();
    script->delays = {c.delay};
    auto thread = make_thread(script);
    thread->start();
    ASSERT_TRUE(wait_for([&] { return script->steps() >= 5; })) << c.name;
    thread->stop();
    std::lock_guard guard(script->lock);
    // Each wait runs from the start of its step, a moment before the model is asked: over n
    // steps that moment counts once, so it is allowed for once.
    const auto& times = script->step_times;
    const auto waits = static_cast<int>(times.size()) - 1;
    EXPECT_GE(times.back() - times.front(), milliseconds(waits * c.expected - 15)) << c.name;
  }
}

TEST(PlaybackThread, StopEndsTheThreadWithinItsWaitAndNoFrameFollows) {
  for (const bool destroy : {false, true}) {
    auto script = std::make_shared<Script>();
    script->delays = {60000};
    auto thread = make_thread(script);
    thread->start();
    ASSERT_TRUE(wait_for([&] { return script->frames_ready == 1; }));

    const auto began = Clock::now();
    if (destroy) {
      thread.reset();
    } else {
      thread->stop();
      EXPECT_FALSE(thread->running());
    }
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(2)) << (destroy ? "destroy" : "stop");
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(script->steps(), 1);
    EXPECT_EQ(script->frames_ready.load(), 1);
  }
}

TEST(PlaybackThread, AStepWithoutMemoryEndsTheAnimationWithTheLastFrameKept) {
  auto script = std::make_shared<Script>();
  script->delays = {10};
  script->fail_at_step = 3;
  auto thread = make_thread(script);
  thread->start();
  ASSERT_TRUE(wait_for([&] { return !thread->running(); }));
  EXPECT_EQ(script->steps(), 3);
  EXPECT_EQ(script->frames_ready.load(), 2);
  EXPECT_EQ(shown(*thread), (std::vector<std::uint32_t>{background, opaque_rgb(2, 2, 2)}));
}

TEST(PlaybackThread, NoCanvasMeansNoPlayback) {
  auto script = std::make_shared<Script>();
  auto thread = make_thread(script, [](int, int) { return std::unique_ptr<Canvas>(); });
  EXPECT_FALSE(thread->ok());
  EXPECT_TRUE(thread->size().empty());
  thread->start();
  EXPECT_FALSE(thread->started());
  EXPECT_FALSE(thread->running());
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_EQ(script->steps(), 0);
}

}  // namespace
}  // namespace miaohui
