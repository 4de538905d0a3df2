#pragma once

// The picture box's blend of a decoded picture over its background, for every front end: the
// result is opaque, one 0xFFRRGGBB value a pixel, the layout of a 32-bit DIB row and of Qt's
// RGB32 pictures.

#include <cstdint>

#include "common/colour.h"
#include "picture/decode.h"

namespace miaohui {

constexpr std::uint32_t opaque_rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// A design colour 0x00BBGGRR as 0xFFRRGGBB. The button-face marker is the front end's to look up.
constexpr std::uint32_t opaque_from_design(std::uint32_t colour) {
  return opaque_rgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The colour a design colour (common/colour.h) paints, 0xFFRRGGBB: the button-face marker
// gives button_face, the system's colour as the front end looked it up (0xFFRRGGBB).
constexpr std::uint32_t paint_colour(std::uint32_t design_colour, std::uint32_t button_face) {
  return design_colour == button_face_colour ? button_face : opaque_from_design(design_colour);
}

// Writes row y of image into out (image.width pixels), each blended over background (0xFFRRGGBB):
// a/255 * picture + (1 - a/255) * background, truncated toward zero.
void blend_row(const Image& image, int y, std::uint32_t background, std::uint32_t* out);

}  // namespace miaohui
