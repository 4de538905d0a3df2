#pragma once

// Pictures as GDI draws them: an opaque 32-bit top-down DIB section, the decoded picture
// already blended over the box's background, scaled into place with StretchBlt.

#include <windows.h>

#include <cstdint>

#include "picture/decode.h"
#include "win32/gdi_handles.h"

namespace miaohui::win32 {

class GdiPicture {
 public:
  GdiPicture() = default;
  // A w x h DIB filled with background; empty when the size is out of bounds or GDI refuses.
  GdiPicture(int width, int height, COLORREF background);

  bool empty() const { return !bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Writes image (the DIB's size) with every pixel blended over background:
  // a/255 * picture + (1 - a/255) * background, truncated toward zero.
  void blend_from(const Image& image, COLORREF background);

  // Draws the whole DIB scaled into target: HALFTONE on displays of more than 16 bits a
  // pixel, COLORONCOLOR otherwise.
  void stretch_to(HDC dc, const RECT& target) const;

 private:
  UniqueBitmap bitmap_;
  std::uint32_t* pixels_ = nullptr;  // owned by bitmap_
  int width_ = 0;
  int height_ = 0;
};

// A new DIB holding image over background; empty when image is empty or memory is short.
GdiPicture make_gdi_picture(const Image& image, COLORREF background);

// Where a picture of w x h goes in client by display mode: 0 natural size at the top-left,
// 1 and 3 the whole client, 2 centred, shrunk with its aspect kept when it does not fit and
// never enlarged. An empty picture or client gives an empty rectangle.
RECT place_picture(int display_mode, const RECT& client, int width, int height);

// The colour a design colour paints: 0xFF000000 stands for the button face.
COLORREF paint_colour(std::uint32_t design_colour);

}  // namespace miaohui::win32
