#pragma once

// Pictures written byte by byte for tests and benchmarks: BMP, ICO and CUR, PCX. Each piece is
// small enough that a test can show the bytes it feeds, or patch one field of a good file.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <span>
#include <vector>

#include "common/bytes.h"

namespace miaohui::test {

// Appends little-endian values.
class LeWriter {
 public:
  LeWriter& u8(unsigned v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  LeWriter& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  LeWriter& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  LeWriter& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  LeWriter& raw(std::span<const std::uint8_t> more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  LeWriter& raw(std::initializer_list<std::uint8_t> more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  LeWriter& fill(std::size_t n, std::uint8_t v = 0) {
    bytes_.insert(bytes_.end(), n, v);
    return *this;
  }
  std::size_t size() const { return bytes_.size(); }
  Bytes& bytes() { return bytes_; }

 private:
  Bytes bytes_;
};

struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "rgba(" << int{c.r} << ',' << int{c.g} << ',' << int{c.b} << ',' << int{c.a} << ')';
}

using Rgb = std::array<std::uint8_t, 3>;

inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb green{0, 255, 0};
inline constexpr Rgb blue{0, 0, 255};

// Rows as a bitmap stores them: bottom row first, each padded with zeros to whole 32-bit
// words. `pixels` holds `bytes_per_pixel` bytes a pixel, top row first, copied as they are.
Bytes bottom_up_rows(int width, int height, int bytes_per_pixel, std::span<const std::uint8_t> pixels);
// 1-bit rows the same way, most significant bit first; a bit is set where set(x, y) holds.
Bytes bottom_up_bits(int width, int height, const std::function<bool(int x, int y)>& set);
// RGB samples (3 bytes a pixel) turned into the blue, green, red order of 24-bit bitmaps.
Bytes bgr_from_rgb(std::span<const std::uint8_t> rgb);

// The info header of a Windows bitmap (40 bytes), uncompressed unless told.
void bitmap_info_header(LeWriter& w, std::int32_t width, std::int32_t height, int bits,
                        std::uint32_t colors_used = 0, std::uint32_t compression = 0);

// A BMP file: file header, 40-byte info header, palette (B, G, R, 0 entries), rows as given.
Bytes make_bmp(std::int32_t width, std::int32_t height, int bits, const std::vector<Rgba>& palette,
               const Bytes& rows, std::uint32_t colors_used = 0);
// A 24-bit bottom-up BMP of RGB samples (3 bytes a pixel, top row first).
Bytes make_bmp24(int width, int height, std::span<const std::uint8_t> rgb);

// The bitmap of an icon entry: info header (height doubled), palette, colour rows, mask rows.
Bytes icon_bitmap(std::int32_t width, std::int32_t height, int bits, const std::vector<Rgba>& palette,
                  const Bytes& colour_rows, const Bytes& mask_rows);

struct IconEntry {
  std::uint8_t width_byte;
  std::uint8_t colour_count;
  Bytes payload;  // a bitmap or a PNG file
};

// An icon (type 1) or cursor (type 2) file: directory first, then the payloads in order.
Bytes make_icon(const std::vector<IconEntry>& entries, unsigned type = 1);

// A PCX header of 128 bytes: RLE, one plane unless told.
void pcx_header(LeWriter& w, int version, int bits, int width, int height, int bytes_per_line,
                int planes = 1);
// PCX run-length coding of rows of `bytes_per_line` bytes each: runs of up to 63 equal bytes,
// each row coded on its own, a lone byte of 0xC0 or more written as a run of one.
Bytes pcx_runs(std::span<const std::uint8_t> rows, std::size_t bytes_per_line);
// An 8-bit PCX (version 5) of palette indices, top row first, with its 256-colour palette.
Bytes make_pcx8(int width, int height, std::span<const std::uint8_t> indices,
                const std::vector<Rgb>& palette);
// A 1-bit PCX (version 3); white(x, y) true for a white pixel.
Bytes make_pcx1(int width, int height, const std::function<bool(int x, int y)>& white);

}  // namespace miaohui::test
