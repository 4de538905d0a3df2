/*
 * Turns a picture box's bytes into what it keeps: the format found by detect_format, then either a
 * GIF playback or a still picture from the matching decoder. An allocation failure anywhere in
 * decoding gives an empty result instead of an exception.
 */
#include <new>

#include "common/allocation.h"
#include "picture/decode.h"

namespace miaohui {

namespace {

Image decode_still(PictureFormat format, std::span<const std::uint8_t> bytes) {
  switch (format) {
    case PictureFormat::bmp: return decode_bmp(bytes);
    case PictureFormat::jpeg: return decode_jpeg(bytes);
    case PictureFormat::png: return decode_png(bytes);
    case PictureFormat::ico:
    case PictureFormat::cur: return decode_ico(bytes);
    case PictureFormat::gif: return decode_gif_still(bytes);
    case PictureFormat::pcx8:
    case PictureFormat::pcx1: return decode_pcx(bytes);
    case PictureFormat::unknown: break;
  }
  return {};
}

}  // namespace

DecodedPicture decode_picture(std::span<const std::uint8_t> bytes, bool animate) {
  DecodedPicture picture;
  picture.format = detect_format(bytes);
  try {
    const RecoverableAllocation picture_memory;
    // A GIF that playback does not accept, such as one of a single frame, falls through to the
    // still decoder below.
    if (picture.format == PictureFormat::gif && animate) {
      picture.playback = GifPlayback::open(bytes);
      if (picture.playback) return picture;
    }
    picture.still = decode_still(picture.format, bytes);
  } catch (const std::bad_alloc&) {
    // A picture within the size bound whose memory cannot be had shows nothing.
    picture.still = {};
    picture.playback.reset();
  }
  return picture;
}

}  // namespace miaohui
