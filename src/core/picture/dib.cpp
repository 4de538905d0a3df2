/*
 * Reads the info header and palette of a device-independent bitmap and turns its stored rows into
 * RGBA. read_dib_header fills a DibHeader, read_dib_palette fills a 256-entry table that is opaque
 * black past the file's entries, and decode_dib_rows picks each output row's stored row by
 * direction and hands it to a converter chosen by depth. The converters do no bounds checks, so
 * callers check the row data's size first.
 */
#include "picture/dib.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "picture/image_util.h"

namespace miaohui::detail {

namespace {

// The bytes go to memory in the order r, g, b, a, so the word stores as RGBA whatever the host's
// byte order.
std::uint32_t pack_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const std::uint8_t bytes[4] = {r, g, b, a};
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

void put(std::uint8_t* dst, std::uint32_t word) { std::memcpy(dst, &word, 4); }

// The most significant bit is the leftmost pixel. Width 10: one whole byte gives 8 pixels (32
// output bytes), then bits 7 and 6 of src[1] give the last two.
void row_1bit(const std::uint8_t* src, std::uint8_t* dst, int width, const DibPalette& pal) {
  const int whole = width / 8;
  for (int i = 0; i < whole; ++i, dst += 32) {
    const unsigned byte = src[i];
    for (int bit = 0; bit < 8; ++bit) put(dst + 4 * bit, pal[(byte >> (7 - bit)) & 1]);
  }
  if (width % 8 == 0) return;
  const unsigned last = src[whole];
  for (int bit = 0; bit < width % 8; ++bit) put(dst + 4 * bit, pal[(last >> (7 - bit)) & 1]);
}

// The high nibble is the left pixel; an odd width takes only the high nibble of the last byte.
void row_4bit(const std::uint8_t* src, std::uint8_t* dst, int width, const DibPalette& pal) {
  const int pairs = width / 2;
  for (int i = 0; i < pairs; ++i, dst += 8) {
    put(dst, pal[src[i] >> 4]);
    put(dst + 4, pal[src[i] & 0x0F]);
  }
  if (width % 2) put(dst, pal[src[pairs] >> 4]);
}

// Each index is one byte, so it always falls inside the 256-entry palette.
void row_8bit(const std::uint8_t* src, std::uint8_t* dst, int width, const DibPalette& pal) {
  for (int x = 0; x < width; ++x) put(dst + 4 * x, pal[src[x]]);
}

// Stored blue, green, red (and an unused byte at 32 bits) to red, green, blue, opaque.
std::uint32_t opaque_from_bgr(const std::uint8_t* src) { return pack_rgba(src[2], src[1], src[0], 0xFF); }

template <int step>
void row_direct(const std::uint8_t* src, std::uint8_t* dst, int width) {
  int x = 0;
  // Bytes B G R x load as the word x R G B from the top; the swap and shift leave B G R in the low
  // three bytes. Stored, the word reads R, G, B, 0xFF in memory: stored bytes 10 20 30 become 30
  // 20 10 FF, the same as opaque_from_bgr gives.
  if constexpr (std::endian::native == std::endian::little) {
    // One 4-byte load a pixel; it reaches one byte past a 24-bit pixel, so the last pixel of
    // the row is left to the byte-wise loop below.
    for (; x < width - 1; ++x, src += step, dst += 4) {
      std::uint32_t v;
      std::memcpy(&v, src, 4);
      put(dst, (__builtin_bswap32(v) >> 8) | 0xFF000000u);
    }
  }
  // On big-endian hosts this loop converts every pixel; on little-endian hosts, only the last one.
  for (; x < width; ++x, src += step, dst += 4) put(dst, opaque_from_bgr(src));
}

}  // namespace

Refusal read_dib_header(std::span<const std::uint8_t> bytes, DibHeader& h) {
  ByteReader in(bytes);
  h = DibHeader{};
  h.header_size = in.u32();
  // Header sizes not listed give bad_header, or truncated when even the size word was cut short.
  switch (h.header_size) {
    case 12:
      // The 12-byte header stores unsigned 16-bit sides, so its height is never negative and its
      // rows are always bottom up.
      h.width = in.u16();
      h.height = in.u16();
      in.skip(2);  // planes
      h.bits = in.u16();
      h.palette_entry_size = 3;
      break;
    case 16: case 40: case 52: case 56: case 64: case 108: case 124:
      h.width = in.i32();
      h.height = in.i32();
      in.skip(2);  // planes: ignored, as most readers do
      h.bits = in.u16();
      // A 16-byte header ends after the depth, leaving compression and colour count at 0; sizes
      // from 40 on read both at the same offsets.
      if (h.header_size >= 40) {
        h.compression = in.u32();
        in.skip(12);  // image size, resolution: not needed for uncompressed rows
        h.colors_used = in.u32();
      }
      break;
    default:
      return in.ok() ? Refusal::bad_header : Refusal::truncated;
  }
  // A failed read of any field gives truncated, and so does a declared header size reaching past
  // the bytes, since the palette is read from header_size on.
  if (!in.ok() || bytes.size() < h.header_size) return Refusal::truncated;
  return Refusal::none;
}

std::size_t dib_row_stride(std::int64_t width, int bits) {
  // The width bound keeps width * bits + 31 far from overflow. Width 3 at 24 bits: 72 + 31 = 103,
  // / 32 = 3 words, 12 bytes.
  if (width <= 0 || width > max_picture_side || bits <= 0 || bits > 32) return 0;
  return static_cast<std::size_t>((width * bits + 31) / 32 * 4);
}

bool read_dib_palette(std::span<const std::uint8_t> bytes, std::uint64_t count,
                      std::size_t entry_size, DibPalette& palette, std::size_t usable) {
  // Filled first, so entries the file does not give, and the whole table when false is returned,
  // are opaque black.
  palette.fill(pack_rgba(0, 0, 0, 0xFF));
  // Dividing the size, not multiplying count, keeps a huge declared count from overflowing; it
  // just fails.
  if (count > bytes.size() / entry_size) return false;
  // Count 300 with room for 200 entries: 200 are taken and entries 200 to 255 stay black.
  const std::size_t used = std::min({static_cast<std::size_t>(count), palette.size(), usable});
  for (std::size_t i = 0; i < used; ++i) {
    const std::uint8_t* e = bytes.data() + i * entry_size;
    palette[i] = pack_rgba(e[2], e[1], e[0], 0xFF);
  }
  return true;
}

void decode_dib_rows(std::span<const std::uint8_t> rows, int bits, bool top_down,
                     const DibPalette& palette, Image& out) {
  const int width = out.width;
  const int height = out.height;
  const std::size_t stride = dib_row_stride(width, bits);
  const std::size_t out_stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // Bottom-up data stores the last row first: with height 4, output row 0 reads stored row 3.
    const int stored = top_down ? y : height - 1 - y;
    const std::uint8_t* src = rows.data() + static_cast<std::size_t>(stored) * stride;
    std::uint8_t* dst = out.rgba.data() + static_cast<std::size_t>(y) * out_stride;
    switch (bits) {
      case 1: row_1bit(src, dst, width, palette); break;
      case 4: row_4bit(src, dst, width, palette); break;
      case 8: row_8bit(src, dst, width, palette); break;
      case 24: row_direct<3>(src, dst, width); break;
      case 32: row_direct<4>(src, dst, width); break;
      default: break;
    }
  }
}

}  // namespace miaohui::detail
