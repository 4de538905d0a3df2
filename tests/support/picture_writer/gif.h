#pragma once

// A small GIF writer: real LZW compression, or code sequences packed exactly as given for
// damaged data.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "support/picture_writer/bitmap.h"

namespace miaohui::test {

// Packs codes of the given widths, least significant bit first.
Bytes pack_codes(const std::vector<std::pair<unsigned, int>>& codes);

// Writes LZW codes at the widths a reader expects: it follows the reader's table, which
// grows by one entry for every code but the first after a clear, and widens the codes
// (up to 12 bits) as soon as the next code to define needs another bit. Codes are written as
// given, valid or not.
class LzwCodeWriter {
 public:
  explicit LzwCodeWriter(int min_code_size)
      : min_code_size_(min_code_size), width_(min_code_size + 1), next_(clear() + 2) {}

  unsigned clear() const { return 1u << min_code_size_; }
  unsigned end_code() const { return clear() + 1; }
  unsigned reader_next() const { return next_; }  // the code the reader defines next

  void write(unsigned code);  // (not "emit", which Qt takes as a macro)
  Bytes bytes() const { return pack_codes(codes_); }

 private:
  int min_code_size_;
  int width_;
  unsigned next_;
  bool first_ = true;
  std::vector<std::pair<unsigned, int>> codes_;
};

// LZW-compresses colour indices as a GIF encoder does: a clear code first, a new clear when
// the table is full, the end code last.
Bytes lzw_encode(const std::vector<std::uint8_t>& indices, int min_code_size);

// The data split into sub-blocks of at most 255 bytes, with the terminator.
Bytes sub_blocks(const Bytes& data, std::size_t block = 255);

struct CraftedImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // in display order, width x height
  std::vector<Rgb> local_table;       // empty: the global table
  bool interlaced = false;
  int min_code_size = -1;  // -1: the smallest that holds the colour table, at least 2
  Bytes data;              // when not empty, the LZW bytes as they are (not split)
};

class GifWriter {
 public:
  // The header and the logical screen; the global table is padded with black to a power of 2.
  GifWriter(int width, int height, std::vector<Rgb> global_table = {}, bool gif87a = false);

  // A graphic-control block; transparent -1 for none.
  GifWriter& control(int delay, int disposal = 0, int transparent = -1);
  GifWriter& comment(const std::string& text);
  GifWriter& image(const CraftedImage& frame);
  // A full-screen image of one colour index.
  GifWriter& fill(int width, int height, std::uint8_t index);
  GifWriter& raw(const Bytes& b);

  Bytes finish(bool trailer = true) const;

 private:
  void table(const std::vector<Rgb>& colours, int bits);
  void u16(int v);
  void append(const Bytes& b);

  Bytes bytes_;
  int global_colours_ = 0;
};

}  // namespace miaohui::test
