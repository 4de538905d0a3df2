/*
 * pixel finds (x, y) at offset (y * width + x) * 4 in the row-major rgba buffer; pixels packs each
 * pixel into one word so a picture compares against a list written with R, G, B, W, K and T, where
 * T is fully clear.
 */
#pragma once

// Reading decoded pictures back in tests: one pixel, or every pixel as a 0xRRGGBBAA word for
// exact comparison.

#include <cstdint>
#include <vector>

#include "picture/decode.h"
#include "support/picture_writer/bitmap.h"

namespace miaohui::test {

inline Rgba pixel(const Image& image, int x, int y) {
  // For example, x = 1, y = 1 in a width-3 image is byte 16.
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

inline constexpr std::uint32_t opaque(Rgb c) {
  return std::uint32_t{c[0]} << 24 | std::uint32_t{c[1]} << 16 | std::uint32_t{c[2]} << 8 | 0xFF;
}
inline constexpr std::uint32_t clear_pixel = 0;
inline constexpr std::uint32_t R = opaque(red);
inline constexpr std::uint32_t G = opaque(green);
inline constexpr std::uint32_t B = opaque(blue);
inline constexpr std::uint32_t W = opaque(white);
inline constexpr std::uint32_t K = opaque(black);
inline constexpr std::uint32_t T = clear_pixel;

inline std::vector<std::uint32_t> pixels(const Image& image) {
  std::vector<std::uint32_t> out;
  // i + 3 < size stops at the last whole pixel, so trailing bytes that make no full pixel are
  // ignored.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    out.push_back(std::uint32_t{image.rgba[i]} << 24 | std::uint32_t{image.rgba[i + 1]} << 16 |
                  std::uint32_t{image.rgba[i + 2]} << 8 | image.rgba[i + 3]);
  }
  return out;
}

}  // namespace miaohui::test
