#pragma once

// Pictures as GDI draws them: the core's composed pictures (picture/canvas.h) kept in an opaque
// 32-bit top-down DIB section, scaled into place with StretchBlt.

#include <windows.h>

#include <cstdint>
#include <memory>

#include "picture/blend.h"
#include "picture/canvas.h"
#include "picture/placement.h"
#include "win32/gdi_handles.h"

namespace miaohui::win32 {

class GdiPicture final : public Canvas {
 public:
  // Draws the whole DIB scaled into target: HALFTONE on displays of more than 16 bits a
  // pixel, COLORONCOLOR otherwise.
  void stretch_to(HDC dc, const RECT& target) const;

  // A w x h DIB; nullptr when the size is out of bounds or GDI refuses.
  static std::unique_ptr<Canvas> make(int width, int height);
  // The DIB of a canvas that make gave.
  static const GdiPicture& of(const Canvas& canvas) { return static_cast<const GdiPicture&>(canvas); }

  void written() override;

 private:
  explicit GdiPicture(UniqueBitmap bitmap) : bitmap_(std::move(bitmap)) {}

  UniqueBitmap bitmap_;
};

// 0xFFRRGGBB as GDI takes a colour.
inline COLORREF colorref(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The system's button face as 0xFFRRGGBB (a COLORREF is laid out as a design colour).
inline std::uint32_t button_face_rgb() { return opaque_from_design(GetSysColor(COLOR_BTNFACE)); }

inline Rect core_rect(const RECT& r) {
  return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
          static_cast<int>(r.bottom - r.top)};
}
inline RECT gdi_rect(const Rect& r) { return RECT{r.left, r.top, r.left + r.width, r.top + r.height}; }

}  // namespace miaohui::win32
