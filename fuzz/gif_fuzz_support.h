#pragma once

// What the GIF harnesses share: a smaller logical screen for large ones, and stepping a
// playback within a pixel budget.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "picture/decode.h"

namespace miaohui::fuzz {

// A logical screen is composed in full on every step; a large one is slow work under the
// sanitizers and reaches nothing a small one does not, and the fuzz build refuses one over
// its lowered pixel bound. A screen the program would show is therefore shrunk, in a copy of
// the bytes, to at most 256 on each side, so that large real pictures still feed their frames
// to the decoder. Screens past the program's bound stay as they are, for it to refuse.
inline std::span<const std::uint8_t> small_screen(std::span<const std::uint8_t> bytes,
                                                  std::vector<std::uint8_t>& copy) {
  constexpr int side = 256;
  constexpr std::int64_t program_pixel_bound = std::int64_t{1} << 25;
  if (bytes.size() < 10 || bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F') return bytes;
  const int width = bytes[6] | bytes[7] << 8;
  const int height = bytes[8] | bytes[9] << 8;
  if ((width <= side && height <= side) || width > max_picture_side ||
      height > max_picture_side || std::int64_t{width} * height > program_pixel_bound) {
    return bytes;
  }
  copy.assign(bytes.begin(), bytes.end());
  copy[6] = static_cast<std::uint8_t>(std::min(width, side));
  copy[7] = static_cast<std::uint8_t>(std::min(width, side) >> 8);
  copy[8] = static_cast<std::uint8_t>(std::min(height, side));
  copy[9] = static_cast<std::uint8_t>(std::min(height, side) >> 8);
  return copy;
}

// Steps a playback through every frame twice and a little past (at most 300 steps), stopping
// early once about `pixel_budget` screen pixels have been composed; aborts on a delay under
// 10 ms or a composed picture of the wrong size.
inline void step_playback(GifPlayback& playback, std::int64_t pixel_budget) {
  const std::int64_t screen = std::int64_t{playback.width()} * playback.height();
  const int steps = std::min(2 * playback.frame_count() + 3, 300);
  std::int64_t composed = 0;
  for (int i = 0; i < steps && composed < pixel_budget; ++i, composed += screen) {
    if (playback.step() < 10) std::abort();
  }
  const Image& picture = playback.composed();
  if (picture.width != playback.width() || picture.height != playback.height() ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
    std::abort();
  }
}

}  // namespace miaohui::fuzz
