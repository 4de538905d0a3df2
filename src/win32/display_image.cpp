/*
 * Backs the core's Canvas with a 32-bit top-down DIB section. make creates the bitmap and attaches
 * its pixel memory to the canvas; written flushes GDI after the pixels change; stretch_to selects
 * the bitmap into a memory DC and scales it into a target rectangle.
 */
#include "win32/display_image.h"

namespace miaohui::win32 {

std::unique_ptr<Canvas> GdiPicture::make(int width, int height) {
  if (width <= 0 || height <= 0 || width > max_picture_side || height > max_picture_side) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height puts the first row in memory at the top of the picture.
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // Without pixel memory there is nothing to attach the canvas to.
  if (!bitmap || bits == nullptr) return nullptr;
  std::unique_ptr<GdiPicture> picture(new GdiPicture(std::move(bitmap)));
  picture->attach(static_cast<std::uint32_t*>(bits), width, height);
  return picture;
}

void GdiPicture::written() { GdiFlush(); }

void GdiPicture::stretch_to(HDC dc, const RECT& target) const {
  // An empty or inverted target draws nothing.
  if (target.right <= target.left || target.bottom <= target.top) return;
  UniqueMemoryDc source(CreateCompatibleDC(dc));
  if (!source) return;
  Selected selected(source.get(), bitmap_.get());
  // A 32-bit, one-plane display gives 32 > 16 and HALFTONE; a 16-bit display gives COLORONCOLOR.
  const bool deep = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) > 16;
  const int old_mode = SetStretchBltMode(dc, deep ? HALFTONE : COLORONCOLOR);
  POINT old_origin{};
  if (deep) SetBrushOrgEx(dc, 0, 0, &old_origin);  // HALFTONE wants the brush origin set after it
  StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
             source.get(), 0, 0, width(), height(), SRCCOPY);
  // The brush origin and stretch mode go back to what the caller's DC had.
  if (deep) SetBrushOrgEx(dc, old_origin.x, old_origin.y, nullptr);
  SetStretchBltMode(dc, old_mode);
  // GDI may batch the copy: it is done before the caller lets the playback thread write the
  // pixels again.
  GdiFlush();
}

}  // namespace miaohui::win32
