// What both front ends make of a design alike: the text a label shows and where a window opens.
#include <gtest/gtest.h>

#include "app/design_rules.h"

namespace miaohui {
namespace {

// For single_centred labels every CR and LF goes, paired or alone, while spaces stay;
// wrap_from_top text comes back unchanged.
TEST(DesignRules, ASingleLineLabelDropsItsLineBreaks) {
  struct Case {
    std::string_view text;
    LabelLines lines;
    std::string_view shown;
  };
  const Case cases[] = {
      {"装逼\r\n图片", LabelLines::single_centred, "装逼图片"},
      {"\r\nab\rc\n", LabelLines::single_centred, "abc"},
      {"\r\n", LabelLines::single_centred, ""},
      {"    炫耀 ", LabelLines::single_centred, "    炫耀 "},  // blanks stay
      {"装逼\r\n图片", LabelLines::wrap_from_top, "装逼\r\n图片"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_label_text(c.text, c.lines), c.shown) << c.text;
}

// Centred frames take the screen origin plus half the spare room, rounded down by integer
// division: (1024 − 500) / 2 = 262 and (768 − 301) / 2 = 233; on the odd screen 523 / 2 gives 261.
// The offset is not clamped, so a screen smaller than the frame gives −100, −50; with no screen
// the stored place is used.
TEST(DesignRules, ACentredFrameOpensInTheMiddleOfTheScreenByItsOuterSize) {
  WindowSettings settings;
  settings.outer = {500, 301};
  settings.left = 7;
  settings.top = 9;
  struct Case {
    const char* what;
    Placement placement;
    std::optional<Place> screen;
    Place frame;
  };
  const Case cases[] = {
      {"stored", Placement::stored_place, Place{0, 0, 1024, 768}, {7, 9, 500, 301}},
      {"centred", Placement::centred, Place{0, 0, 1024, 768}, {262, 233, 500, 301}},
      {"odd room", Placement::centred, Place{0, 0, 1023, 767}, {261, 233, 500, 301}},
      {"second screen", Placement::centred, Place{1920, -100, 1024, 768}, {2182, 133, 500, 301}},
      {"screen too small", Placement::centred, Place{0, 0, 300, 201}, {-100, -50, 500, 301}},
      {"no screen", Placement::centred, std::nullopt, {7, 9, 500, 301}},
  };
  for (const Case& c : cases) {
    settings.placement = c.placement;
    const Place frame = frame_place(settings, c.screen);
    EXPECT_EQ(frame.left, c.frame.left) << c.what;
    EXPECT_EQ(frame.top, c.frame.top) << c.what;
    EXPECT_EQ(frame.width, c.frame.width) << c.what;
    EXPECT_EQ(frame.height, c.frame.height) << c.what;
  }
}

// scale_length is length × dpi / 96 rounded to the nearest pixel, halves away from zero: 576 at
// 120 gives 720, and 33 at 72 gives 24.75 and so 25.
TEST(DesignRules, LengthsScaleToTheNearestPixelHalvesAwayFromZero) {
  struct Case {
    int length, dpi, scaled;
  };
  const Case cases[] = {
      {576, 96, 576}, {576, 120, 720}, {576, 144, 864}, {576, 192, 1152},
      {1, 144, 2},    // 1.5 rounds up
      {3, 120, 4},    // 3.75
      {5, 120, 6},    // 6.25
      {2, 120, 3},    // 2.5 rounds up
      {-1, 144, -2},  // halves away from zero below it too
      {-3, 120, -4},
      {0, 192, 0},    {33, 72, 25}, {7, 288, 21},
      {1 << 20, 480, 5 << 20},  // no overflow for large lengths
  };
  for (const Case& c : cases) EXPECT_EQ(scale_length(c.length, c.dpi), c.scaled) << c.length << " at " << c.dpi;
  // Each field scales alone at 1.5: 13 → 19.5 → 20, 7 → 10.5 → 11, 25 → 37.5 → 38.
  const Place scaled = scale_place(Place{13, 7, 88, 25}, 144);
  EXPECT_EQ(scaled.left, 20);
  EXPECT_EQ(scaled.top, 11);
  EXPECT_EQ(scaled.width, 132);
  EXPECT_EQ(scaled.height, 38);
}

// The client area scales; the frame is the system's own at each DPI.
TEST(DesignRules, AWindowAtAnotherDpiScalesItsClientAreaAndAddsThatDpisFrame) {
  WindowSettings settings;
  settings.outer = {354, 235};
  settings.left = 50;
  settings.top = 50;
  const Extent frame_96{6, 25};
  struct Case {
    const char* what;
    int dpi;
    Extent frame_at_dpi;
    Placement placement;
    Place frame;
  };
  const Case cases[] = {
      {"96 DPI is the design", 96, {6, 25}, Placement::stored_place, {50, 50, 354, 235}},
      {"144 DPI", 144, {8, 37}, Placement::stored_place, {75, 75, 522 + 8, 315 + 37}},
      {"120 DPI", 120, {7, 31}, Placement::stored_place, {63, 63, 435 + 7, 263 + 31}},
      {"192 DPI", 192, {10, 49}, Placement::stored_place, {100, 100, 696 + 10, 420 + 49}},
      {"centred at 144 DPI", 144, {8, 37}, Placement::centred, {(1920 - 530) / 2, (1080 - 352) / 2, 530, 352}},
  };
  for (const Case& c : cases) {
    settings.placement = c.placement;
    const Place frame = frame_place_at_dpi(settings, frame_96, c.frame_at_dpi, c.dpi, Place{0, 0, 1920, 1080});
    EXPECT_EQ(frame.left, c.frame.left) << c.what;
    EXPECT_EQ(frame.top, c.frame.top) << c.what;
    EXPECT_EQ(frame.width, c.frame.width) << c.what;
    EXPECT_EQ(frame.height, c.frame.height) << c.what;
  }
}

}  // namespace
}  // namespace miaohui
