#pragma once

// The picture box's blend of a decoded picture over its background, for every front end: the
// result is opaque, one 0xFFRRGGBB value a pixel, the layout of a 32-bit DIB row and of Qt's
// RGB32 pictures.

#include <cstdint>

#include "picture/decode.h"

namespace miaohui {

constexpr std::uint32_t opaque_rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// A design colour 0x00BBGGRR as 0xFFRRGGBB. The button-face marker is the front end's to look up.
constexpr std::uint32_t opaque_from_design(std::uint32_t colour) {
  return opaque_rgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Writes row y of image into out (image.width pixels), each blended over background (0xFFRRGGBB):
// a/255 * picture + (1 - a/255) * background, truncated toward zero.
void blend_row(const Image& image, int y, std::uint32_t background, std::uint32_t* out);

}  // namespace miaohui
