// What both front ends make of a design alike: the text a label shows and where a window opens.
#include <gtest/gtest.h>

#include "app/design_rules.h"

namespace miaohui {
namespace {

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

}  // namespace
}  // namespace miaohui
