#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace miaohui {

// A JPEG's Huffman tables as the file stores them: for each length from 1 to 16 how many codes
// have it (bits[1..16]), and the symbols in the order of their codes.
struct HuffmanTable {
  std::array<std::uint8_t, 17> bits{};
  std::vector<std::uint8_t> symbols;
  bool operator==(const HuffmanTable&) const = default;
};

// Huffman tables for a family of pictures that differ only in a small part (one kind's
// documents, each with its own name): the DC and AC tables of luminance [0] and chroma [1].
struct JpegHuffman {
  std::array<HuffmanTable, 2> dc, ac;
  bool operator==(const JpegHuffman&) const = default;
};

// Baseline JPEG with 4:2:0 chroma, straight from libjpeg-turbo; image is Format_RGB32. With
// huffman, its tables code the picture in one pass; without, tables are made for the picture
// (a second pass over its coefficients). With restart_every_row, a restart marker follows each
// row of MCUs but the last. Empty on failure.
std::vector<std::uint8_t> encode_jpeg(const QImage& image, int quality, const JpegHuffman* huffman = nullptr,
                                      bool restart_every_row = false);

// A still picture's JPEG kept row of MCUs by row (16 pixel rows, each a restart interval of
// its own, so each coded alone), for pictures drawn over a copy of it: such a picture's rows
// that are the same as the still's are taken from the still's coding, only the others coded.
// The bytes are those of encode_jpeg(picture, quality, &tables, true).
class JpegRows {
 public:
  static constexpr int row_height = 16;

  JpegRows(const QImage& still, int quality, const JpegHuffman& tables);
  bool valid() const { return !rows_.empty(); }
  std::size_t kept_bytes() const;

  // picture: the still's size and format. Empty on failure.
  std::vector<std::uint8_t> encode(const QImage& picture) const;

 private:
  QImage base_;
  int quality_;
  JpegHuffman tables_;
  std::vector<std::uint8_t> head_;                // the file up to its scan data
  std::vector<std::vector<std::uint8_t>> rows_;   // each row's coded bytes, its marker left out
};

// Tables made for sample (as encode_jpeg without tables makes them) that code every symbol a
// baseline JPEG may hold, those the sample never uses with long codes: any picture can be coded
// with them, a picture like the sample in nearly the bytes of its own tables. None on failure.
std::optional<JpegHuffman> jpeg_huffman_for(const QImage& sample, int quality);

// The code lengths (at most 16) that frequencies give, as the JPEG standard makes them (its
// Annex K.2 and K.3, no code of all ones), as a table. Symbols of frequency 0 get no code.
HuffmanTable huffman_table(const std::array<std::uint32_t, 256>& frequencies);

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
