#pragma once

// The picture box apart from drawing, for every front end: the bytes exactly as written, the
// picture decoded from them once (a still picture blended over the background, or an animated
// GIF on its playback thread), and where it goes by display mode. The front end paints from it
// and turns "frame ready" into a repaint.

#include <cstdint>
#include <functional>
#include <memory>

#include "common/bytes.h"
#include "common/colour.h"
#include "picture/canvas.h"
#include "picture/placement.h"
#include "picture/playback_thread.h"

namespace miaohui {

// How a picture box looks, from a window design. The defaults are the main window's picture
// box: no border, the button face behind the picture, the picture stretched over the box, GIFs
// playing.
struct PictureBoxSettings {
  int border_style = 0;              // 0 none, 1 sunken, 2 raised, 3 shallow sunken, 4 framed, 5 single line
  std::uint32_t background = button_face_colour;  // a design colour (common/colour.h)
  int display_mode = 1;              // 0 natural, 1 stretch, 2 fit without enlarging, 3 resize to picture
  bool animate = true;               // a GIF of several frames plays
  Bytes initial;                     // picture at creation
};

class PictureBoxState {
 public:
  // button_face: the system's button face as 0xFFRRGGBB, for the background until the first
  // set_picture. frame_ready goes to the playback thread of every animated picture (see
  // PlaybackThread). make_canvas gives the memory pictures are composed into.
  PictureBoxState(const PictureBoxSettings& settings, std::uint32_t button_face, std::function<void()> frame_ready,
                  CanvasMaker make_canvas = make_memory_canvas);
  ~PictureBoxState();  // stops playback first, waiting for its thread

  PictureBoxState(const PictureBoxState&) = delete;
  PictureBoxState& operator=(const PictureBoxState&) = delete;

  // Replaces the picture: keeps bytes as they are, stops a playing animation and waits for its
  // thread, takes the background anew (button_face as for the constructor) and decodes the
  // bytes once. Bytes that do not decode, or whose picture gets no memory, leave no picture.
  // A new animation starts with start_playback.
  void set_picture(Bytes bytes, std::uint32_t button_face);
  // Stops a playing animation and waits for its thread; its last frame stays.
  void stop_playback();

  // Exactly the last bytes written, decodable or not.
  const Bytes& bytes() const { return bytes_; }
  const PictureBoxSettings& settings() const { return settings_; }
  std::uint32_t background() const { return background_; }  // 0xFFRRGGBB

  // The still picture, blended over the background; nullptr for none or an animated GIF.
  const Canvas* still() const { return still_.get(); }
  // The animated GIF's playback; nullptr for none.
  PlaybackThread* playback() const { return playback_.get(); }
  bool is_playing() const { return playback_ && playback_->running(); }

  // The picture's size; empty when there is none.
  Size picture_size() const;
  // The client size a box of display mode 3 takes for its picture; empty when it keeps its own.
  Size fitted_size() const;
  // Where the picture goes in client, by the display mode.
  Rect place(const Rect& client) const;

 private:
  PictureBoxSettings settings_;
  std::function<void()> frame_ready_;
  CanvasMaker make_canvas_;

  std::uint32_t background_;
  Bytes bytes_;
  std::unique_ptr<Canvas> still_;
  std::unique_ptr<PlaybackThread> playback_;
};

}  // namespace miaohui
