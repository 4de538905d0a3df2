/*
 * Walks a GIF byte span one block at a time. read_gif_screen checks the header and records where
 * the first block lies; read_gif_block classifies the block at an offset and reports where the
 * next one begins, so callers loop by feeding each block's end back in. A ByteReader that fails
 * partway through an extension or image marks that block damaged, ending at the end of the bytes.
 * count_gif_images runs this loop until a trailer.
 */
#include "picture/gif_parse.h"

#include <algorithm>

#include "picture/image_util.h"

namespace miaohui::detail {

namespace {

constexpr std::uint8_t extension_introducer = 0x21;
constexpr std::uint8_t image_separator = 0x2C;
constexpr std::uint8_t trailer_byte = 0x3B;
constexpr std::uint8_t control_label = 0xF9;

bool starts_block(std::uint8_t b) {
  return b == extension_introducer || b == image_separator || b == trailer_byte;
}

// Offset just past the zero-length sub-block that ends a chain, or the end of the bytes.
std::size_t skip_sub_blocks(std::span<const std::uint8_t> bytes, std::size_t at) {
  while (at < bytes.size()) {
    const std::size_t n = bytes[at];
    if (n == 0) return at + 1;
    // Each step moves past the length byte and its n payload bytes, so a length that runs past the
    // end stops the loop and the end of the bytes is returned.
    at += n + 1;
  }
  return bytes.size();
}

// The low three bits give 2^(bits+1) entries, so flags 0x85 give 2 << 5 = 64 colours, and without
// the 0x80 bit there is no table.
int table_colours(std::uint8_t flags) { return (flags & 0x80) ? 2 << (flags & 0x07) : 0; }

GifBlock damaged_to(std::size_t end, bool cut) {
  GifBlock block;
  block.kind = GifBlockKind::damaged;
  block.end = end;
  block.cut = cut;
  return block;
}

GifBlock read_extension(std::span<const std::uint8_t> bytes, std::size_t at) {
  ByteReader in(bytes, at + 1);
  const std::uint8_t label = in.u8();
  if (!in.ok()) return damaged_to(bytes.size(), true);
  GifBlock block;
  block.kind = GifBlockKind::other_extension;
  const std::size_t chain = in.position();
  block.end = skip_sub_blocks(bytes, chain);
  // The length byte and four field bytes (flags, a two-byte delay, index) must lie inside the
  // bytes. Flag bit 0 says whether the index names a transparent colour, and bits 2-4 hold the
  // disposal.
  if (label == control_label && chain + 5 <= bytes.size() && bytes[chain] >= 4) {
    // A control block shorter than four bytes carries nothing usable and is skipped.
    ByteReader fields(bytes, chain + 1);
    const std::uint8_t flags = fields.u8();
    block.kind = GifBlockKind::control;
    block.control.disposal = (flags >> 2) & 0x07;
    block.control.delay = fields.u16();
    const std::uint8_t index = fields.u8();
    block.control.transparent = (flags & 0x01) ? index : -1;
  }
  return block;
}

GifBlock read_image(std::span<const std::uint8_t> bytes, std::size_t at) {
  ByteReader in(bytes, at + 1);
  GifBlock block;
  block.kind = GifBlockKind::image;
  GifImage& image = block.image;
  image.left = in.u16();
  image.top = in.u16();
  image.width = in.u16();
  image.height = in.u16();
  const std::uint8_t flags = in.u8();
  image.interlaced = (flags & 0x40) != 0;
  image.local_colours = table_colours(flags);
  // The descriptor's nine bytes are checked before the colour table, so a descriptor that is cut
  // off yields a damaged block reaching the end.
  if (!in.ok()) return damaged_to(bytes.size(), true);
  image.local_table = in.position();
  in.skip(static_cast<std::size_t>(image.local_colours) * 3);
  image.min_code_size = in.u8();
  image.data = in.position();
  if (in.ok()) {
    block.end = skip_sub_blocks(bytes, image.data);
    return block;
  }
  // Cut off inside its colour table or before its data: an image without pixels needs
  // neither (some writers leave them out), any other image is damaged.
  if (image.width == 0 || image.height == 0) {
    image.local_colours = 0;
    block.end = bytes.size();
    return block;
  }
  return damaged_to(bytes.size(), true);
}

}  // namespace

Refusal read_gif_screen(std::span<const std::uint8_t> bytes, GifScreen& screen) {
  static constexpr std::uint8_t gif87a[6] = {'G', 'I', 'F', '8', '7', 'a'};
  static constexpr std::uint8_t gif89a[6] = {'G', 'I', 'F', '8', '9', 'a'};
  // Only as many signature bytes as exist are compared, so a short prefix such as "GIF8" is
  // refused as truncated rather than as a bad signature.
  const std::size_t head = std::min<std::size_t>(bytes.size(), 6);
  if (!std::equal(gif87a, gif87a + head, bytes.begin()) &&
      !std::equal(gif89a, gif89a + head, bytes.begin())) {
    return Refusal::bad_signature;
  }
  ByteReader in(bytes, head);
  if (head < 6) return Refusal::truncated;
  screen = GifScreen{};
  screen.width = in.u16();
  screen.height = in.u16();
  const std::uint8_t flags = in.u8();
  in.skip(2);  // background index and aspect ratio: the background shows as transparent
  screen.global_colours = table_colours(flags);
  screen.global_table = in.position();
  in.skip(static_cast<std::size_t>(screen.global_colours) * 3);
  if (!in.ok()) return Refusal::truncated;
  // The size bound comes after the presence checks, so a cut-off header is reported as truncated
  // even if its size is out of bounds.
  if (!picture_size_ok(screen.width, screen.height)) return Refusal::bad_size;
  screen.first_block = in.position();
  return Refusal::none;
}

GifBlock read_gif_block(std::span<const std::uint8_t> bytes, std::size_t at) {
  // At or past the end, or at 0x3B, the block is a trailer; cut tells the two cases apart.
  if (at >= bytes.size() || bytes[at] == trailer_byte) {
    GifBlock block;
    block.cut = at >= bytes.size();
    block.end = block.cut ? bytes.size() : at + 1;
    return block;
  }
  if (bytes[at] == extension_introducer) return read_extension(bytes, at);
  if (bytes[at] == image_separator) return read_image(bytes, at);
  // Any other byte starts a damaged run that reaches the next extension, image or trailer byte, or
  // the end.
  std::size_t end = at + 1;
  while (end < bytes.size() && !starts_block(bytes[end])) ++end;
  return damaged_to(end, false);
}

int count_gif_images(std::span<const std::uint8_t> bytes, const GifScreen& screen) {
  int images = 0;
  std::size_t at = screen.first_block;
  // The loop stops at a trailer, which read_gif_block also returns once the offset reaches the end
  // of the bytes.
  for (;;) {
    const GifBlock block = read_gif_block(bytes, at);
    if (block.kind == GifBlockKind::trailer) return images;
    if (block.kind == GifBlockKind::image) ++images;
    at = block.end;
  }
}

}  // namespace miaohui::detail
