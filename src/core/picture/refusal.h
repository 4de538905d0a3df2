#pragma once

// Why a decoder gave no picture. Callers of the decoders see only the empty picture; the
// reason is for the tests, which check that bad bytes are refused by the check meant for them.

#include <cstdint>
#include <iosfwd>
#include <span>

#include "picture/decode.h"

namespace miaohui::detail {

enum class Refusal {
  none,            // a picture was decoded
  truncated,       // the bytes end before what the headers promise
  bad_signature,   // not the format's signature or file type
  bad_header,      // header fields that no valid file of the format holds
  unsupported,     // a valid kind of file this decoder does not read: depth, compression, planes
  bad_size,        // a side of 0 or less, or over the bounds of max_picture_side/max_picture_pixels
  too_many_scans,  // a progressive JPEG over the scan budget
  bad_palette,     // a colour table that is missing or outside the file, or an index past it
  bad_data,        // damaged image data: a run past its row, a failed checksum, stray bytes
  bad_lzw_code,    // GIF: a minimum code size outside 1 to 11, or a code beyond the table
  no_image,        // a container that holds no picture: no frame, no icon entry
};

// The reason's name, for test output.
std::ostream& operator<<(std::ostream& os, Refusal refusal);

// The decoders with their reason: `out` is given the picture when the answer is none and is
// left alone otherwise. The public decode_* functions call these and drop the reason.
Refusal read_jpeg(std::span<const std::uint8_t> bytes, Image& out);
Refusal read_png(std::span<const std::uint8_t> bytes, Image& out);
Refusal read_bmp(std::span<const std::uint8_t> bytes, Image& out);
Refusal read_gif_still(std::span<const std::uint8_t> bytes, Image& out);
Refusal read_ico(std::span<const std::uint8_t> bytes, Image& out);
Refusal read_pcx(std::span<const std::uint8_t> bytes, Image& out);

// The picture of a reader, or an empty one when it refused.
inline Image picture_or_none(Refusal (*reader)(std::span<const std::uint8_t>, Image&),
                             std::span<const std::uint8_t> bytes) {
  Image image;
  if (reader(bytes, image) != Refusal::none) return {};
  return image;
}

}  // namespace miaohui::detail
