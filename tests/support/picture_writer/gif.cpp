/*
 * Builds GIF byte streams for tests. GifWriter appends the header, screen descriptor, colour
 * tables and blocks to one buffer in call order. image() either LZW-codes a frame's indices
 * through lzw_encode or takes frame.data unchanged. lzw_encode finds strings in a flat table and
 * hands each code to LzwCodeWriter, which tracks the code width a reader would use and leaves bit
 * packing to pack_codes; sub_blocks then frames every data run. The constructor starts the stream,
 * and finish() adds the trailer to a copy.
 */
#include "support/picture_writer/gif.h"

#include <algorithm>

namespace miaohui::test {

namespace {

// Smallest bit count with 2^bits >= colours, never below 1: 5 colours give 3, and 0 or 1 colour
// give 1.
int table_bits(std::size_t colours) {
  int bits = 1;
  while ((std::size_t{1} << bits) < colours) ++bits;
  return bits;
}

// Reorders rows into the four interlace passes: for height 5 the rows go out as 0, 4, 2, 1, 3.
// Each row is width indices taken from frame.indices.
std::vector<std::uint8_t> stored_order(const CraftedImage& frame) {
  if (!frame.interlaced) return frame.indices;
  std::vector<std::uint8_t> out;
  const int start[4] = {0, 4, 2, 1};
  const int step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < frame.height; y += step[pass]) {
      const auto row = frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
      out.insert(out.end(), row, row + frame.width);
    }
  }
  return out;
}

}  // namespace

Bytes pack_codes(const std::vector<std::pair<unsigned, int>>& codes) {
  Bytes out;
  std::uint32_t acc = 0;
  int bits = 0;
  // Each code goes in above the bits still pending, so a 3-bit code then a 4-bit one fill bits 0-2
  // and 3-6 of the first byte.
  for (const auto& [code, width] : codes) {
    acc |= code << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  }
  // Leftover bits form one last byte, zero above them.
  if (bits > 0) out.push_back(static_cast<std::uint8_t>(acc));
  return out;
}

void LzwCodeWriter::write(unsigned code) {
  codes_.emplace_back(code, width_);
  if (code == clear()) {
    width_ = min_code_size_ + 1;
    next_ = clear() + 2;
    first_ = true;
  } else if (code != end_code()) {
    // After a clear the first code defines nothing, and each later one defines next_, stopping at
    // 4096. With min_code_size 2 (width 3, next_ 6), the second code makes next_ 7 and the third
    // makes it 8, which widens codes to 4 bits.
    if (!first_ && next_ < 4096) ++next_;
    if (next_ >= (1u << width_) && width_ < 12) ++width_;
    first_ = false;
  }
}

Bytes lzw_encode(const std::vector<std::uint8_t>& indices, int min_code_size) {
  LzwCodeWriter out(min_code_size);
  const unsigned clear = out.clear();
  // The table as a flat array: the code of (string, next index), 0 for none (no string's code
  // is 0, since clear + 2 is the first). The slots used are listed so that a clear is cheap.
  constexpr std::size_t roots = 256;
  // Indexed by current * 256 + k, where current can be any code below 4096.
  std::vector<std::uint16_t> table(4096 * roots, 0);
  std::vector<std::size_t> used;
  unsigned next = clear + 2;
  out.write(clear);
  bool have = false;
  unsigned current = 0;
  for (const std::uint8_t k : indices) {
    // The first index only starts the current string, so empty input writes just the clear and end
    // codes.
    if (!have) {
      current = k;
      have = true;
      continue;
    }
    const std::size_t slot = current * roots + k;
    if (table[slot] != 0) {
      current = table[slot];
      continue;
    }
    // A miss: current is written, and current plus k becomes code next.
    out.write(current);
    table[slot] = static_cast<std::uint16_t>(next++);
    used.push_back(slot);
    current = k;
    // At 4096 the 12-bit table is full. A clear restarts both this table and the writer's, and
    // only the listed slots are reset.
    if (next == 4096) {
      out.write(clear);
      for (const std::size_t s : used) table[s] = 0;
      used.clear();
      next = clear + 2;
    }
  }
  if (have) out.write(current);
  out.write(out.end_code());
  return out.bytes();
}

// 300 bytes with block 255 give 255, then 255 bytes, then 45, then 45 bytes, then 0; empty data
// gives the terminator alone.
Bytes sub_blocks(const Bytes& data, std::size_t block) {
  Bytes out;
  for (std::size_t i = 0; i < data.size(); i += block) {
    const std::size_t n = std::min(block, data.size() - i);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
               data.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  out.push_back(0);
  return out;
}

GifWriter::GifWriter(int width, int height, std::vector<Rgb> global_table, bool gif87a) {
  const std::string head = gif87a ? "GIF87a" : "GIF89a";
  bytes_.assign(head.begin(), head.end());
  u16(width);
  u16(height);
  const int bits = table_bits(global_table.size());
  // The global-table flag plus a size field of bits - 1, since a reader takes 2^(field + 1)
  // entries: 5 colours give field 2 and 8 entries.
  bytes_.push_back(global_table.empty() ? 0 : static_cast<std::uint8_t>(0x80 | (bits - 1)));
  bytes_.push_back(0);  // background index
  bytes_.push_back(0);  // aspect ratio
  table(global_table, bits);
  // image() uses this for the default code size when a frame has no local table.
  global_colours_ = global_table.empty() ? 0 : 1 << bits;
}

GifWriter& GifWriter::control(int delay, int disposal, int transparent) {
  // Disposal goes in bits 2-4 and the transparency flag in bit 0.
  const std::uint8_t flags =
      static_cast<std::uint8_t>((disposal & 7) << 2 | (transparent >= 0 ? 1 : 0));
  append({0x21, 0xF9, 4, flags});
  u16(delay);
  // Without transparency the index byte is 0 and the flag is clear; the trailing 0 ends the block.
  append({static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0), 0});
  return *this;
}

GifWriter& GifWriter::comment(const std::string& text) {
  append({0x21, 0xFE});
  append(sub_blocks(Bytes(text.begin(), text.end())));
  return *this;
}

GifWriter& GifWriter::image(const CraftedImage& frame) {
  bytes_.push_back(0x2C);
  u16(frame.left);
  u16(frame.top);
  u16(frame.width);
  u16(frame.height);
  const int bits = table_bits(frame.local_table.size());
  std::uint8_t flags = frame.interlaced ? 0x40 : 0;
  if (!frame.local_table.empty()) flags |= static_cast<std::uint8_t>(0x80 | (bits - 1));
  bytes_.push_back(flags);
  table(frame.local_table, bits);
  const int colours = frame.local_table.empty() ? global_colours_ : 1 << bits;
  // The default for 256 colours is 8; with no table at all it stays 2. A given value is written as
  // is, even one that does not fit the table.
  int code_size = frame.min_code_size;
  if (code_size < 0) {
    code_size = 2;
    while ((1 << code_size) < colours) ++code_size;
  }
  bytes_.push_back(static_cast<std::uint8_t>(code_size));
  // frame.data, when given, is framed into sub-blocks but neither coded nor checked.
  append(sub_blocks(frame.data.empty() ? lzw_encode(stored_order(frame), code_size) : frame.data));
  return *this;
}

GifWriter& GifWriter::fill(int width, int height, std::uint8_t index) {
  CraftedImage frame;
  frame.width = width;
  frame.height = height;
  frame.indices.assign(static_cast<std::size_t>(width) * height, index);
  return image(frame);
}

GifWriter& GifWriter::raw(const Bytes& b) {
  append(b);
  return *this;
}

Bytes GifWriter::finish(bool trailer) const {
  Bytes out = bytes_;
  // bytes_ is left as is, so finish can be called again; without the trailer the stream ends
  // unterminated.
  if (trailer) out.push_back(0x3B);
  return out;
}

void GifWriter::table(const std::vector<Rgb>& colours, int bits) {
  if (colours.empty()) return;
  // Entries past colours are padded with black up to 2^bits.
  for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
    const Rgb c = i < colours.size() ? colours[i] : black;
    append({c[0], c[1], c[2]});
  }
}

// Little-endian, low byte first; bits above 16 are dropped.
void GifWriter::u16(int v) {
  bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
  bytes_.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void GifWriter::append(const Bytes& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

}  // namespace miaohui::test
