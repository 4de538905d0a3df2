// The whole road from bytes: detection, decoding and, for an animated GIF, a few playback
// steps, as the picture box drives them. Playback in depth is fuzz_gif's.
#include <cstdlib>
#include <vector>

#include "gif_fuzz_support.h"

namespace {

constexpr std::int64_t step_pixel_budget = std::int64_t{1} << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy;
  const auto bytes = miaohui::fuzz::small_screen({data, size}, copy);
  const auto format = miaohui::detect_format(bytes);
  if (size < 8 && format != miaohui::PictureFormat::unknown) std::abort();
  miaohui::DecodedPicture picture = miaohui::decode_picture(bytes, true);
  if (!picture.empty() && picture.format != format) std::abort();
  if (picture.playback) miaohui::fuzz::step_playback(*picture.playback, step_pixel_budget);
  return 0;
}
