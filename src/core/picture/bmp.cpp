// BMP: uncompressed rows of 1, 4, 8, 24 or 32 bits per pixel after a 14-byte file header.
//
// Choices the format leaves open:
// - rows stored top to bottom (negative height) are shown the right way up;
// - OS/2 headers (12, 16 and 64 bytes) are read like the Windows ones, with their own palette
//   entry size; any compression, including bit fields, gives no picture;
// - the palette may declare more entries than the depth needs (only the first 2^bits are
//   used), but every declared entry must lie inside the file; entries that would reach into
//   the pixel data are not taken;
// - a palette whose size is not declared (a colour count of 0, or an OS/2 1.x header) holds
//   2^bits entries or as many as lie before the pixel data, whichever is fewer: OS/2 files
//   in particular hold fewer and say nothing, at any picture size;
// - an index past the palette's entries is opaque black;
// - the fourth byte of a 32-bit pixel is unused, so the picture is opaque.

#include <algorithm>
#include <utility>

#include "picture/dib.h"
#include "picture/image_util.h"
#include "picture/refusal.h"

namespace miaohui {

namespace detail {

Refusal read_bmp(std::span<const std::uint8_t> bytes, Image& out) {
  constexpr std::size_t file_header_size = 14;

  ByteReader file(bytes);
  const std::uint16_t signature = file.u16();
  file.skip(8);  // file size and reserved words: often wrong, unused
  const std::uint32_t pixel_offset = file.u32();
  if (bytes.size() >= 2 && signature != 0x4D42) return Refusal::bad_signature;  // "BM"
  if (!file.ok()) return Refusal::truncated;

  const auto info = bytes.subspan(file_header_size);
  DibHeader header;
  if (const Refusal refusal = read_dib_header(info, header); refusal != Refusal::none) return refusal;
  if (header.compression != 0) return Refusal::unsupported;
  const int bits = header.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return Refusal::unsupported;

  const bool top_down = header.height < 0;
  const std::int64_t height = top_down ? -header.height : header.height;
  if (!picture_size_ok(header.width, height)) return Refusal::bad_size;

  DibPalette palette;
  if (bits <= 8) {
    const std::size_t palette_at = file_header_size + header.header_size;
    const std::size_t room = pixel_offset >= palette_at ? pixel_offset - palette_at : SIZE_MAX;
    const std::size_t room_entries = room / header.palette_entry_size;
    std::uint64_t count = header.colors_used;
    if (count == 0) count = std::min<std::uint64_t>(std::uint64_t{1} << bits, room_entries);
    if (!read_dib_palette(info.subspan(header.header_size), count, header.palette_entry_size,
                          palette, room_entries)) {
      return Refusal::bad_palette;
    }
  }

  const std::uint64_t needed = std::uint64_t{dib_row_stride(header.width, bits)} *
                               static_cast<std::uint64_t>(height);
  if (pixel_offset > bytes.size() || bytes.size() - pixel_offset < needed) return Refusal::truncated;

  Image image = make_image(header.width, height);
  if (image.empty()) return Refusal::bad_size;
  decode_dib_rows(bytes.subspan(pixel_offset, static_cast<std::size_t>(needed)), bits, top_down,
                  palette, image);
  out = std::move(image);
  return Refusal::none;
}

}  // namespace detail

Image decode_bmp(std::span<const std::uint8_t> bytes) {
  return detail::picture_or_none(detail::read_bmp, bytes);
}

}  // namespace miaohui
