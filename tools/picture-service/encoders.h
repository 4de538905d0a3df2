#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace miaohui {

// Baseline JPEG with 4:2:0 chroma, straight from libjpeg-turbo; image is Format_RGB32. Empty on
// failure.
std::vector<std::uint8_t> encode_jpeg(const QImage& image, int quality);

// 8-bit RGBA PNG (RGB when the image has no alpha) at a zlib level from 0 to 9, with libpng's
// adaptive filters. Empty on failure.
std::vector<std::uint8_t> encode_png(const QImage& image, int level);

// The zlib level the service writes its PNGs at: the fastest level whose pictures are no larger
// than the default level's (scripts/bench-service measures the levels).
inline constexpr int png_level = 6;

}  // namespace miaohui
