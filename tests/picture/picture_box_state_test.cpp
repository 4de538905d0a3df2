// The picture box's state without a toolkit: the bytes it keeps, the picture it decodes from
// them, the size and place of that picture, and the playback a new picture stops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "picture/blend.h"
#include "support/picture_writer/gif.h"
#include "picture/picture_box_state.h"
#include "support/wait.h"

namespace miaohui {
namespace {

using Clock = std::chrono::steady_clock;

// The design colour and the colour painting it must give: read through the 0x00BBGGRR layout its
// bytes are red 0x10, green 0x20 and blue 0x30, the order opaque_rgb takes.
constexpr std::uint32_t design_background = 0x00302010;  // 0x00BBGGRR
constexpr std::uint32_t painted_background = opaque_rgb(0x10, 0x20, 0x30);

// A 3 x 2 GIF: the left column the transparent index 0, the rest red; frames: how many, each
// one colour index further (red, green, blue).
Bytes gif(int frames, int delay_cs = 2) {
  // Palette index 0 is the one every frame's left column uses; indices 1 to 3 are the frame
  // colours.
  test::GifWriter writer(3, 2, {test::white, test::red, test::green, test::blue});
  for (int k = 0; k < frames; ++k) {
    writer.control(delay_cs, 0, 0);
    test::CraftedImage image;
    image.width = 3;
    image.height = 2;
    // k % 3 cycles the index 1, 2, 3, 1: frame 0 is red, frame 1 green, frame 2 blue, and a fourth
    // frame would be red again.
    const auto colour = static_cast<std::uint8_t>(1 + k % 3);
    // Row-major over 3 x 2, so positions 0 and 3 are the left column of the two rows.
    image.indices = {0, colour, colour, 0, colour, colour};
    writer.image(image);
  }
  return writer.finish();
}

// Flattens the canvas row by row, width words per row, so a whole picture compares in one
// EXPECT_EQ.
std::vector<std::uint32_t> pixels(const Canvas& canvas) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < canvas.height(); ++y) out.insert(out.end(), canvas.row(y), canvas.row(y) + canvas.width());
  return out;
}

using test::wait_for;

struct Box {
  explicit Box(PictureBoxSettings settings = {}, CanvasMaker make_canvas = make_memory_canvas)
      : state(settings, 0xFF0000FF, [this] { ++frames; }, std::move(make_canvas)) {}
  // Declared before state, so it is built first and destroyed last; the callback given to state
  // increments it from the playback thread.
  std::atomic<int> frames{0};
  PictureBoxState state;  // after frames, which its thread counts up
};

// One frame, or animate off, gives a still; three frames with animate on give a playback;
// undecodable or empty bytes give neither and an empty size, yet the bytes are kept unchanged in
// every case.
TEST(PictureBoxState, KeepsTheBytesAsWrittenAndDecodesThemOnce) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool animate;
    bool still;
    bool playback;
  };
  const Case cases[] = {
      {"nothing", {}, true, false, false},
      {"bytes of no picture", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, true, false, false},
      {"a GIF of one frame", gif(1), true, true, false},
      {"a GIF of three frames", gif(3), true, false, true},
      {"three frames, animate off", gif(3), false, true, false},
  };
  for (const Case& c : cases) {
    PictureBoxSettings settings;
    settings.animate = c.animate;
    Box box(settings);
    // The second argument is the system's button face at this write, used only when the setting
    // asks for it.
    box.state.set_picture(c.bytes, 0xFF0000FF);
    EXPECT_EQ(box.state.bytes(), c.bytes) << c.name;
    EXPECT_EQ(box.state.still() != nullptr, c.still) << c.name;
    EXPECT_EQ(box.state.playback() != nullptr, c.playback) << c.name;
    // The size comes from whichever picture exists, still or playback: 3 x 2 either way.
    EXPECT_EQ(box.state.picture_size(), (c.still || c.playback ? Size{3, 2} : Size{})) << c.name;
    // A playback exists after set_picture, but its thread runs only once start is called.
    EXPECT_FALSE(box.state.is_playing()) << c.name << ": no thread before the front end starts it";
  }
}

TEST(PictureBoxState, AStillPictureIsLaidOverTheBackgroundOfItsWrite) {
  struct Case {
    const char* name;
    std::uint32_t setting;
    std::uint32_t button_face;  // the system's at the write
    std::uint32_t expected;
  };
  // A design colour is painted as it is; the button_face_colour setting takes the colour handed to
  // set_picture, so the background follows the system at that write.
  const Case cases[] = {
      {"a design colour", design_background, 0xFF0000FF, painted_background},
      {"the button face", button_face_colour, opaque_rgb(0xD4, 0xD0, 0xC8), opaque_rgb(0xD4, 0xD0, 0xC8)},
  };
  for (const Case& c : cases) {
    PictureBoxSettings settings;
    settings.background = c.setting;
    Box box(settings);
    box.state.set_picture(gif(1), c.button_face);
    EXPECT_EQ(box.state.background(), c.expected) << c.name;
    ASSERT_NE(box.state.still(), nullptr) << c.name;
    // The left column (positions 0 and 3) shows the background b; the other four pixels are red.
    const std::uint32_t r = opaque_rgb(255, 0, 0), b = c.expected;
    EXPECT_EQ(pixels(*box.state.still()), (std::vector<std::uint32_t>{b, r, r, b, r, r})) << c.name;
  }
}

TEST(PictureBoxState, OnlyDisplayMode3FitsTheBoxToThePicture) {
  const Rect client{5, 7, 30, 10};
  // Only mode 3 reports a fitted size, equal to the picture's; placement for every mode must match
  // place_picture for the same mode and a 3 x 2 picture.
  for (const int mode : {0, 1, 2, 3}) {
    PictureBoxSettings settings;
    settings.display_mode = mode;
    Box box(settings);
    box.state.set_picture(gif(1), 0xFF0000FF);
    EXPECT_EQ(box.state.fitted_size(), (mode == 3 ? Size{3, 2} : Size{})) << "mode " << mode;
    EXPECT_EQ(box.state.place(client), place_picture(mode, client, {3, 2})) << "mode " << mode;

    // One byte 'x' decodes to nothing, so the fitted size and the place both become empty.
    box.state.set_picture({'x'}, 0xFF0000FF);
    EXPECT_TRUE(box.state.fitted_size().empty()) << "mode " << mode << ": no picture, no new size";
    EXPECT_TRUE(box.state.place(client).empty()) << "mode " << mode;
  }
}

TEST(PictureBoxState, ANewPictureOrTheEndStopsThePlayingAnimationFirst) {
  for (const bool end : {false, true}) {
    auto box = std::make_unique<Box>();
    // 6000 centiseconds is 60 s, so the thread sits in its first wait; the 2 s bound below shows
    // stopping does not wait that delay out.
    box->state.set_picture(gif(3, 6000), 0xFF0000FF);  // frames of 60 s: stopped in its wait
    ASSERT_NE(box->state.playback(), nullptr);
    box->state.playback()->start();
    // frames reaches 1 once the first frame is composed, which shows the thread is running.
    ASSERT_TRUE(wait_for([&] { return box->frames == 1; }));
    ASSERT_TRUE(box->state.is_playing());

    const auto began = Clock::now();
    if (end) {
      // Destroying the Box destroys the state, which has to end the playback thread.
      box.reset();
    } else {
      box->state.set_picture(gif(1), 0xFF0000FF);
      EXPECT_FALSE(box->state.is_playing());
      EXPECT_EQ(box->state.playback(), nullptr);
      EXPECT_NE(box->state.still(), nullptr);
    }
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(2)) << (end ? "end" : "new picture");
  }
}

TEST(PictureBoxState, NoMemoryForThePictureLeavesNoPictureAndKeepsTheBytes) {
  for (const int frames : {1, 3}) {
    // A maker that always returns no canvas stands for no memory, on both the still path (1 frame)
    // and the playback path (3 frames).
    Box box({}, [](int, int) { return std::unique_ptr<Canvas>(); });
    const Bytes bytes = gif(frames);
    box.state.set_picture(bytes, 0xFF0000FF);
    EXPECT_EQ(box.state.bytes(), bytes) << frames << " frames";
    EXPECT_EQ(box.state.still(), nullptr) << frames << " frames";
    EXPECT_EQ(box.state.playback(), nullptr) << frames << " frames";
    EXPECT_TRUE(box.state.picture_size().empty()) << frames << " frames";
  }
}

}  // namespace
}  // namespace miaohui
