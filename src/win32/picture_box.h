#pragma once

// The picture box on GDI: paints the core's picture-box state (picture/picture_box_state.h)
// by its display mode; an animated GIF plays on the state's thread, which draws each frame into
// the box itself under the playback lock.

#include <windows.h>

#include <string>
#include <string_view>

#include "common/bytes.h"
#include "picture/picture_box_state.h"
#include "win32/base_window.h"

namespace miaohui::win32 {

class PictureBox final : public BaseWindow<PictureBox> {
 public:
  // Registers the window class once per process.
  static bool register_class(HINSTANCE instance);
  // A box as a child of parent at place (client pixels); the window owns the box object,
  // which goes with WM_NCDESTROY after playback has stopped. nullptr on failure.
  static HWND create(HWND parent, const RECT& place, const PictureBoxSettings& settings, int id);
  // The box of a window made by create, or nullptr: BaseWindow::of.

  ~PictureBox();
  PictureBox(const PictureBox&) = delete;
  PictureBox& operator=(const PictureBox&) = delete;

  // Replaces the picture: stops a playing animation first, waiting for its thread. kind names
  // what the picture shows (a picture kind's caption) for the box's accessible name, "图片框："
  // and the kind while a picture is shown, "图片框" alone while none is.
  void set_picture(Bytes bytes, std::wstring_view kind = {});
  // Exactly the last bytes written, decodable or not.
  const Bytes& get_picture() const { return state_.bytes(); }
  bool is_playing() const { return state_.is_playing(); }

 private:
  friend class BaseWindow<PictureBox>;

  explicit PictureBox(const PictureBoxSettings& settings);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  RECT placed(const RECT& client) const;
  void paint(HDC dc, bool start_playback);
  // On the playback thread: the new frame into the box.
  void draw_frame();

  PictureBoxState state_;
  std::wstring accessible_name_;
};

}  // namespace miaohui::win32
