#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace miaohui {

// Baseline JPEG with 4:2:0 chroma and Huffman tables made for the picture, straight from
// libjpeg-turbo; image is Format_RGB32. Empty on failure.
std::vector<std::uint8_t> encode_jpeg(const QImage& image, int quality);

// The row filters a PNG writer may choose among, as libpng's PNG_FILTER_* bits.
enum PngFilters : int { png_filter_none = 0x08, png_filter_sub = 0x10, png_filter_up = 0x20, png_filter_avg = 0x40,
                        png_filter_paeth = 0x80, png_filters_all = 0xF8 };

// 8-bit RGBA PNG (RGB when the image has no alpha) at a zlib level from 0 to 9, each row with
// the filter among filters that suits it best. Empty on failure.
std::vector<std::uint8_t> encode_png(const QImage& image, int level, int filters);

// How the service writes its PNG (the award: flat colours on a transparent margin), picked by
// measurement (miaohui-service-bench png-levels): rows unfiltered at zlib level 4 are 22 % smaller
// than libpng's adaptive filters at its default level 6, in 41 % of the time; levels 1 to 3 save
// another 4 ms for 16 % more bytes, 5 and over cost more time than they save bytes.
inline constexpr int png_level = 4;
inline constexpr int png_filters = png_filter_none;

}  // namespace miaohui
