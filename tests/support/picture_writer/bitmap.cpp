/*
 * Builds BMP, ICO/CUR and PCX files in memory on a LeWriter. The row helpers make the layouts each
 * format needs: bottom-up rows padded to 4 bytes, 1-bit masks, and BGR samples. make_bmp and
 * icon_bitmap copy those rows in exactly as given. make_icon writes a directory whose offsets
 * assume the payloads follow in entry order. The PCX makers pad every scan line, run-length code
 * it with pcx_runs, and append the result after the 128-byte header.
 */
#include "support/picture_writer/bitmap.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace miaohui::test {

namespace {

// Rounds up to a multiple of 4, so 5 becomes 8 and 8 stays 8.
std::size_t padded_to_words(std::size_t row_bytes) { return (row_bytes + 3) / 4 * 4; }

void palette_entries(LeWriter& w, const std::vector<Rgba>& palette) {
  for (const Rgba& c : palette) w.u8(c.b).u8(c.g).u8(c.r).u8(0);
}

}  // namespace

// Example: width 3 at 3 bytes a pixel gives a row of 9 bytes and a stride of 12. `pixels` must
// hold width * height * bytes_per_pixel bytes, or the subspan runs past its end.
Bytes bottom_up_rows(int width, int height, int bytes_per_pixel, std::span<const std::uint8_t> pixels) {
  const std::size_t row_bytes = static_cast<std::size_t>(width) * bytes_per_pixel;
  const std::size_t stride = padded_to_words(row_bytes);
  Bytes out;
  out.reserve(stride * height);
  for (int y = height - 1; y >= 0; --y) {
    const auto row = pixels.subspan(static_cast<std::size_t>(y) * row_bytes, row_bytes);
    out.insert(out.end(), row.begin(), row.end());
    // Pads the row just copied with zeros up to the stride.
    out.resize(out.size() + stride - row_bytes, 0);
  }
  return out;
}

Bytes bottom_up_bits(int width, int height, const std::function<bool(int x, int y)>& set) {
  // Example: width 10 needs 2 bytes of bits, which pads to a stride of 4.
  const std::size_t stride = padded_to_words((static_cast<std::size_t>(width) + 7) / 8);
  Bytes out;
  for (int y = height - 1; y >= 0; --y) {
    Bytes row(stride, 0);
    for (int x = 0; x < width; ++x) {
      // Pixel x lands in byte x / 8 under mask 0x80 >> (x % 8); for x = 9 that is byte 1, bit
      // 0x40.
      if (set(x, y)) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

Bytes bgr_from_rgb(std::span<const std::uint8_t> rgb) {
  Bytes out(rgb.size());
  // Only whole triples are swapped; any trailing 1 or 2 bytes stay zero in the output, which keeps
  // the input's size.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    out[i] = rgb[i + 2];
    out[i + 1] = rgb[i + 1];
    out[i + 2] = rgb[i];
  }
  return out;
}

void bitmap_info_header(LeWriter& w, std::int32_t width, std::int32_t height, int bits,
                        std::uint32_t colors_used, std::uint32_t compression) {
  // Writes the header size of 40, one plane, the bit count and the compression.
  w.u32(40).i32(width).i32(height).u16(1).u16(static_cast<unsigned>(bits)).u32(compression);
  // Writes an image size of 0, a resolution of 2835 on both axes, and zero important colours.
  w.u32(0).i32(2835).i32(2835).u32(colors_used).u32(0);
}

Bytes make_bmp(std::int32_t width, std::int32_t height, int bits, const std::vector<Rgba>& palette,
               const Bytes& rows, std::uint32_t colors_used) {
  // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
  // palette entry, so a 2-entry palette gives 62.
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
  LeWriter w;
  // The file size field is the pixel offset plus the row bytes, followed by a reserved zero.
  w.u8('B').u8('M').u32(offset + static_cast<std::uint32_t>(rows.size())).u32(0).u32(offset);
  bitmap_info_header(w, width, height, bits, colors_used);
  palette_entries(w, palette);
  w.raw(rows);
  return std::move(w.bytes());
}

Bytes make_bmp24(int width, int height, std::span<const std::uint8_t> rgb) {
  // With no palette the pixel offset is 54.
  return make_bmp(width, height, 24, {}, bottom_up_rows(width, height, 3, bgr_from_rgb(rgb)));
}

Bytes icon_bitmap(std::int32_t width, std::int32_t height, int bits, const std::vector<Rgba>& palette,
                  const Bytes& colour_rows, const Bytes& mask_rows) {
  LeWriter w;
  // The height is doubled because the bitmap holds the colour rows followed by the mask rows.
  bitmap_info_header(w, width, height * 2, bits, static_cast<std::uint32_t>(palette.size()));
  palette_entries(w, palette);
  w.raw(colour_rows).raw(mask_rows);
  return std::move(w.bytes());
}

Bytes make_icon(const std::vector<IconEntry>& entries, unsigned type) {
  LeWriter w;
  w.u16(0).u16(type).u16(static_cast<unsigned>(entries.size()));
  // The 6-byte header plus 16 bytes per entry; with 2 entries the first payload starts at 38.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (const IconEntry& e : entries) {
    // The width byte also serves as the height, so every entry is square; the planes are 1 and the
    // bit count is fixed at 32.
    w.u8(e.width_byte).u8(e.width_byte).u8(e.colour_count).u8(0).u16(1).u16(32);
    w.u32(static_cast<std::uint32_t>(e.payload.size())).u32(offset);
    offset += static_cast<std::uint32_t>(e.payload.size());
  }
  for (const IconEntry& e : entries) w.raw(e.payload);
  return std::move(w.bytes());
}

void pcx_header(LeWriter& w, int version, int bits, int width, int height, int bytes_per_line,
                int planes) {
  w.u8(0x0A).u8(static_cast<unsigned>(version)).u8(1).u8(static_cast<unsigned>(bits));
  // The window bounds are inclusive, hence width - 1 and height - 1.
  w.u16(0).u16(0).u16(static_cast<unsigned>(width - 1)).u16(static_cast<unsigned>(height - 1));
  // Writes a resolution of 72, a 48-byte header palette left zero, a reserved byte and the plane
  // count.
  w.u16(72).u16(72).fill(48).u8(0).u8(static_cast<unsigned>(planes));
  // The 58 filler bytes bring the header to 4+8+4+48+1+1+2+2+58 = 128.
  w.u16(static_cast<unsigned>(bytes_per_line)).u16(1).fill(58);
}

Bytes pcx_runs(std::span<const std::uint8_t> rows, std::size_t bytes_per_line) {
  Bytes out;
  // Only whole rows are coded; a trailing partial row is dropped.
  for (std::size_t start = 0; start + bytes_per_line <= rows.size(); start += bytes_per_line) {
    const auto row = rows.subspan(start, bytes_per_line);
    for (std::size_t i = 0; i < row.size();) {
      std::size_t run = 1;
      while (i + run < row.size() && row[i + run] == row[i] && run < 63) ++run;
      // Five 0x07 bytes become C5 07; a lone 0xD0 becomes C1 D0, so that no decoder reads it as a
      // count.
      if (run > 1 || row[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
      out.push_back(row[i]);
      i += run;
    }
  }
  return out;
}

Bytes make_pcx8(int width, int height, std::span<const std::uint8_t> indices,
                const std::vector<Rgb>& palette) {
  const std::size_t w = static_cast<std::size_t>(width);
  // Rounds up to an even count, so width 5 gives 6.
  const std::size_t bytes_per_line = w + (w & 1);
  Bytes rows(bytes_per_line * height, 0);
  for (int y = 0; y < height; ++y) {
    const auto row = indices.subspan(static_cast<std::size_t>(y) * w, w);
    std::copy(row.begin(), row.end(), rows.begin() + static_cast<std::ptrdiff_t>(y * bytes_per_line));
  }
  LeWriter out;
  pcx_header(out, 5, 8, width, height, static_cast<int>(bytes_per_line));
  // 0x0C marks the 256-colour palette appended after the image data.
  out.raw(pcx_runs(rows, bytes_per_line)).u8(0x0C);
  for (std::size_t i = 0; i < 256; ++i) {
    // Missing palette entries are written black, and entries past 256 are ignored.
    const Rgb c = i < palette.size() ? palette[i] : black;
    out.raw(c);
  }
  return std::move(out.bytes());
}

Bytes make_pcx1(int width, int height, const std::function<bool(int x, int y)>& white) {
  // Whole bytes rounded up to even: width 10 gives 2, width 20 gives 3 and then 4.
  const std::size_t bytes_per_line = ((static_cast<std::size_t>(width) + 7) / 8 + 1) / 2 * 2;
  Bytes rows(bytes_per_line * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (white(x, y)) {
        rows[y * bytes_per_line + static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  LeWriter out;
  pcx_header(out, 3, 1, width, height, static_cast<int>(bytes_per_line));
  // Version 3 at 1 bit gets no appended palette.
  out.raw(pcx_runs(rows, bytes_per_line));
  return std::move(out.bytes());
}

}  // namespace miaohui::test
