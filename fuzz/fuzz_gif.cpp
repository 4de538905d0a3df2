// Any bytes through the GIF still decoder and the playback model.
#include <cstdlib>
#include <vector>

#include "gif_fuzz_support.h"

namespace {

// Every frame twice on a screen of up to 2^16 pixels; at least four steps on the largest.
constexpr std::int64_t step_pixel_budget = std::int64_t{1} << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy;
  const auto bytes = miaohui::fuzz::small_screen({data, size}, copy);
  const miaohui::Image still = miaohui::decode_gif_still(bytes);
  if (!still.empty() && still.rgba.size() != static_cast<std::size_t>(still.width) * still.height * 4) std::abort();
  if (auto playback = miaohui::GifPlayback::open(bytes)) {
    if (playback->frame_count() < 2) std::abort();
    miaohui::fuzz::step_playback(*playback, step_pixel_budget);
  }
  return 0;
}
