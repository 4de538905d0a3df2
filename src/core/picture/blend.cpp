#include "picture/blend.h"

#include <cstddef>

namespace miaohui {

namespace {

// Integer form of the blend: (a*p + (255-a)*b) / 255 is the exact value, so the division
// truncates toward zero as the formula asks, and the result stays in 0..255.
std::uint32_t blend_channel(std::uint32_t picture, std::uint32_t background, std::uint32_t alpha) {
  return (alpha * picture + (255 - alpha) * background) / 255;
}

}  // namespace

void blend_row(const Image& image, int y, std::uint32_t background, std::uint32_t* out) {
  const std::uint32_t br = (background >> 16) & 0xFF, bg = (background >> 8) & 0xFF, bb = background & 0xFF;
  const std::uint8_t* src = image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
  for (int x = 0; x < image.width; ++x, src += 4) {
    const std::uint32_t a = src[3];
    if (a == 255) {
      out[x] = opaque_rgb(src[0], src[1], src[2]);
    } else if (a == 0) {
      out[x] = background;
    } else {
      out[x] = opaque_rgb(blend_channel(src[0], br, a), blend_channel(src[1], bg, a), blend_channel(src[2], bb, a));
    }
  }
}

}  // namespace miaohui
