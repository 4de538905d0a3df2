/*
 * Keeps a picture box's bytes and the one picture decoded from them. set_picture replaces both,
 * building either a still canvas blended over the background or a playback thread for an
 * animation. The size and placement queries read whichever of the two exists.
 */
#include "picture/picture_box_state.h"

#include <new>

#include "common/allocation.h"
#include "picture/blend.h"

namespace miaohui {

PictureBoxState::PictureBoxState(const PictureBoxSettings& settings, std::uint32_t button_face,
                                 std::function<void()> frame_ready, CanvasMaker make_canvas)
    : settings_(settings),
      frame_ready_(std::move(frame_ready)),
      make_canvas_(std::move(make_canvas)),
      background_(paint_colour(settings.background, button_face)) {
  settings_.initial.clear();  // the front end writes it once, through set_picture
}

PictureBoxState::~PictureBoxState() { stop_playback(); }

void PictureBoxState::stop_playback() {
  if (playback_) playback_->stop();
}

void PictureBoxState::set_picture(Bytes bytes, std::uint32_t button_face) {
  bytes_ = std::move(bytes);
  // Stopped and joined before the reset, so no frame_ready call is still running while the old
  // playback is destroyed.
  stop_playback();
  playback_.reset();
  still_.reset();
  background_ = paint_colour(settings_.background, button_face);
  if (bytes_.empty()) return;

  try {
    const RecoverableAllocation picture_memory;
    DecodedPicture decoded = decode_picture(bytes_, settings_.animate);
    if (decoded.playback) {
      auto playback = std::make_unique<PlaybackThread>(std::move(decoded.playback), background_, make_canvas_,
                                                       frame_ready_);
      // A playback whose canvas got no memory is dropped, leaving no picture; it is not started
      // here.
      if (playback->ok()) playback_ = std::move(playback);
    } else {
      still_ = compose_still(decoded.still, background_, make_canvas_);
    }
  } catch (const std::bad_alloc&) {
    // No memory for the picture: the bytes stay kept and the box shows its background.
    playback_.reset();
    still_.reset();
  }
}

Size PictureBoxState::picture_size() const {
  if (playback_) return playback_->size();
  if (still_) return {still_->width(), still_->height()};
  return {};
}

// Only display mode 3 resizes the box to its picture; other modes give an empty size.
Size PictureBoxState::fitted_size() const { return settings_.display_mode == 3 ? picture_size() : Size{}; }

Rect PictureBoxState::place(const Rect& client) const {
  return place_picture(settings_.display_mode, client, picture_size());
}

}  // namespace miaohui
