#pragma once

// The picture box on GDI: keeps an exact copy of the bytes written to it, decodes them once
// with the shared decoders and paints the result by its display mode; an animated GIF plays
// on a thread of its own that draws into the box under the playback lock.

#include <windows.h>

#include <cstdint>
#include <memory>

#include "common/bytes.h"

namespace miaohui::win32 {

struct PictureBoxSettings {
  int border_style = 0;                   // 0 none, 1 sunken, 2 raised, 3 shallow sunken, 4 framed, 5 single line
  std::uint32_t background = 0xFF000000;  // 0x00BBGGRR, or 0xFF000000 for the button face
  int display_mode = 1;                   // 0 natural, 1 stretch, 2 fit without enlarging, 3 resize to picture
  bool animate = true;                    // a GIF of several frames plays
};

class PictureBox {
 public:
  // Registers the window class once per process.
  static bool register_class(HINSTANCE instance);
  // A box as a child of parent at place (client pixels); the window owns the box object,
  // which goes with WM_NCDESTROY after playback has stopped. nullptr on failure.
  static HWND create(HWND parent, const RECT& place, const PictureBoxSettings& settings, int id);
  // The box of a window made by create, or nullptr.
  static PictureBox* of(HWND window);

  ~PictureBox();
  PictureBox(const PictureBox&) = delete;
  PictureBox& operator=(const PictureBox&) = delete;

  // Replaces the picture: stops a playing animation first, waiting for its thread.
  void set_picture(Bytes bytes);
  // Exactly the last bytes written, decodable or not.
  const Bytes& get_picture() const { return bytes_; }
  bool is_playing() const;

 private:
  class Playback;
  struct Still;

  PictureBox(HWND window, const PictureBoxSettings& settings);
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void paint(HDC dc, bool start_playback);

  HWND window_;
  PictureBoxSettings settings_;
  COLORREF background_;
  Bytes bytes_;
  std::unique_ptr<Still> still_;
  std::unique_ptr<Playback> playback_;
};

}  // namespace miaohui::win32
