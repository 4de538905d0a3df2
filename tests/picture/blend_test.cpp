// The blend of a picture over the box's background, without a toolkit.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture/blend.h"

namespace miaohui {
namespace {

TEST(PictureBlend, BlendsEachPixelOverTheBackgroundByTruncation) {
  struct Case {
    std::uint8_t r, g, b, a;
    std::uint32_t expected;
  };
  const std::uint32_t background = opaque_rgb(10, 200, 255);
  const Case cases[] = {
      {1, 2, 3, 255, opaque_rgb(1, 2, 3)},  // opaque: the picture's own colour
      {1, 2, 3, 0, background},             // transparent: the background
      // 128/255: 255 over 10 is 132.98, 10 over 200 is 104.6, 0 over 255 is 127.0
      {255, 10, 0, 128, opaque_rgb(132, 104, 127)},
      // 51/255: 0 over 10 is 8.0, 255 over 200 is 211.0, 255 over 255 is 255.0
      {0, 255, 255, 51, opaque_rgb(8, 211, 255)},
      // 1/255: 245 over 10 is 10.9, 0 over 200 is 199.2, 0 over 255 is 254.0
      {245, 0, 0, 1, opaque_rgb(10, 199, 254)},
  };
  Image image;
  image.width = static_cast<int>(std::size(cases));
  image.height = 2;
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::uint8_t* p = &image.rgba[(image.width + i) * 4];  // the second row
    p[0] = cases[i].r, p[1] = cases[i].g, p[2] = cases[i].b, p[3] = cases[i].a;
  }
  std::vector<std::uint32_t> row(image.width, 0);
  blend_row(image, 1, background, row.data());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(row[i], cases[i].expected) << "pixel " << i;
  }
  EXPECT_EQ(opaque_from_design(0x00332211), opaque_rgb(0x11, 0x22, 0x33));
}

}  // namespace
}  // namespace miaohui
