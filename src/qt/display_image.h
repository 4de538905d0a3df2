#pragma once

// The core's pictures and colours in Qt's terms.

#include <QImage>
#include <cstdint>

#include "common/colour.h"
#include "picture/canvas.h"

namespace miaohui::qt {

// The system's button face as 0xFFRRGGBB: the application palette's.
QRgb button_face_rgb();

// A design colour (common/colour.h) as the colour it paints.
QRgb design_rgb(std::uint32_t colour);

// The canvas's pixels as an opaque Format_RGB32 picture, without a copy: valid while canvas
// lives and is not written.
QImage image_view(const Canvas& canvas);

}  // namespace miaohui::qt
