#pragma once

// The decoded picture in the form the box paints: opaque, already blended over the box's
// background, so that a paint only scales it.

#include <QImage>
#include <cstdint>

#include "common/colour.h"
#include "picture/decode.h"

namespace miaohui {

// A design colour (common/colour.h) as the colour it paints; the button face is the
// application palette's.
QRgb design_rgb(std::uint32_t colour);

// Writes image into target (Format_RGB32, the image's size) with every pixel blended over
// background: a/255 * picture + (1 - a/255) * background, truncated toward zero.
void blend_into(const Image& image, QRgb background, QImage& target);

// A new opaque picture for image; a null QImage when image is empty or memory cannot be had.
QImage make_display_image(const Image& image, QRgb background);

}  // namespace miaohui
