// Where the picture box draws a picture, by display mode, without a toolkit.
#include <gtest/gtest.h>

#include "picture/placement.h"

namespace miaohui {
namespace {

TEST(PicturePlacement, PlacesByMode) {
  struct Case {
    int mode;
    Size picture;
    Rect expected;
  };
  const Rect client{0, 0, 576, 544};
  const Case cases[] = {
      {0, {1000, 750}, {0, 0, 1000, 750}},  // cut off by the caller's clip
      {0, {100, 100}, {0, 0, 100, 100}},
      {1, {1000, 750}, client},
      {1, {100, 100}, client},
      {3, {100, 100}, client},
      {7, {100, 100}, client},              // unknown modes stretch
      {2, {100, 100}, {238, 222, 100, 100}},  // fits: natural size, centred
      {2, {576, 544}, client},
      {2, {1000, 750}, {0, 56, 576, 432}},  // width limits
      {2, {750, 1000}, {84, 0, 408, 544}},  // height limits
      {2, {577, 10}, {0, 267, 576, 9}},     // 9.98 truncated
      {2, {5000, 1}, {0, 271, 576, 1}},     // never shrunk to nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place_picture(c.mode, client, c.picture), c.expected)
        << "mode " << c.mode << ", " << c.picture.width << "x" << c.picture.height;
  }
  EXPECT_EQ(place_picture(2, {4, 4, 100, 50}, {10, 10}), (Rect{49, 24, 10, 10}));
  EXPECT_TRUE(place_picture(1, client, {0, 0}).empty());
  EXPECT_TRUE(place_picture(1, {}, {10, 10}).empty());
}

}  // namespace
}  // namespace miaohui
