/*
 * Turns decoded RGBA pictures into opaque GDI bitmaps and draws them. A GdiPicture owns a 32-bit
 * top-down DIB section whose pixel words it writes directly. make_gdi_picture checks the image and
 * makes a DIB filled with the background. blend_from then overwrites that DIB with the image
 * composited over the same background. stretch_to scales the result into the rectangle that
 * place_picture derives from the display mode and the client area.
 */
#include "win32/gdi_picture.h"

#include <algorithm>

namespace miaohui::win32 {

namespace {

constexpr std::uint32_t button_face_marker = 0xFF000000;

std::uint32_t bgrx(int r, int g, int b) {
  // Blue sits in the low byte, then green, then red, and the top byte is zero, which is how a
  // BI_RGB 32-bit DIB stores a pixel.
  return static_cast<std::uint32_t>(b) | (static_cast<std::uint32_t>(g) << 8) |
         (static_cast<std::uint32_t>(r) << 16);
}

// Exact in integers: (a*p + (255-a)*b) / 255 truncates toward zero and stays in 0..255.
int blend_channel(int picture, int background, int alpha) {
  // For example, alpha 128 with picture 200 over background 0 gives (25600 + 0) / 255 = 100.
  return (alpha * picture + (255 - alpha) * background) / 255;
}

}  // namespace

COLORREF paint_colour(std::uint32_t design_colour) {
  if (design_colour == button_face_marker) return GetSysColor(COLOR_BTNFACE);
  // Any other design colour is used by its low 24 bits, with the top byte dropped.
  return static_cast<COLORREF>(design_colour & 0x00FFFFFF);
}

GdiPicture::GdiPicture(int width, int height, COLORREF background) {
  // An out-of-range size leaves the object empty, and blend_from and stretch_to both test that.
  if (width <= 0 || height <= 0 || width > max_picture_side || height > max_picture_side) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // Fields are set only once both the bitmap and its bits exist, so a failed creation leaves the
  // picture empty.
  if (!bitmap || bits == nullptr) return;
  bitmap_ = std::move(bitmap);
  pixels_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
  const std::uint32_t fill = bgrx(GetRValue(background), GetGValue(background), GetBValue(background));
  // The pixel count is multiplied in size_t, not int.
  std::fill_n(pixels_, static_cast<std::size_t>(width) * height, fill);
}

void GdiPicture::blend_from(const Image& image, COLORREF background) {
  const auto expected = static_cast<std::size_t>(image.width) * image.height * 4;
  // Any mismatch in size or buffer length leaves the background fill untouched instead of reading
  // past the RGBA buffer.
  if (empty() || image.width != width_ || image.height != height_ || image.rgba.size() != expected) return;
  const int br = GetRValue(background), bg = GetGValue(background), bb = GetBValue(background);
  const std::uint8_t* src = image.rgba.data();
  std::uint32_t* dst = pixels_;
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  for (std::size_t i = 0; i < count; ++i, src += 4) {
    const int a = src[3];
    // Opaque pixels are copied without the division.
    if (a == 255) {
      dst[i] = bgrx(src[0], src[1], src[2]);
    } else {
      dst[i] = bgrx(blend_channel(src[0], br, a), blend_channel(src[1], bg, a), blend_channel(src[2], bb, a));
    }
  }
  GdiFlush();
}

void GdiPicture::stretch_to(HDC dc, const RECT& target) const {
  if (empty() || target.right <= target.left || target.bottom <= target.top) return;
  UniqueMemoryDc source(CreateCompatibleDC(dc));
  if (!source) return;
  Selected selected(source.get(), bitmap_.get());
  // Displays with more than 16 bits per pixel get HALFTONE, and palette or 16-bit displays get
  // COLORONCOLOR.
  const bool deep = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) > 16;
  const int old_mode = SetStretchBltMode(dc, deep ? HALFTONE : COLORONCOLOR);
  POINT old_origin{};
  if (deep) SetBrushOrgEx(dc, 0, 0, &old_origin);  // HALFTONE wants the brush origin set after it
  StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
             source.get(), 0, 0, width_, height_, SRCCOPY);
  if (deep) SetBrushOrgEx(dc, old_origin.x, old_origin.y, nullptr);
  // The caller's previous stretch mode is put back, so the DC is left as it was found.
  SetStretchBltMode(dc, old_mode);
}

GdiPicture make_gdi_picture(const Image& image, COLORREF background) {
  const auto expected = static_cast<std::size_t>(image.width) * image.height * 4;
  // Checks are made before any allocation, so an image with a bad size or buffer length yields an
  // empty picture.
  if (image.empty() || image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) return {};
  GdiPicture dib(image.width, image.height, background);
  dib.blend_from(image, background);
  return dib;
}

RECT place_picture(int display_mode, const RECT& client, int width, int height) {
  const long cw = client.right - client.left, ch = client.bottom - client.top;
  if (width <= 0 || height <= 0 || cw <= 0 || ch <= 0) return RECT{0, 0, 0, 0};
  switch (display_mode) {
    case 0:
      return RECT{client.left, client.top, client.left + width, client.top + height};
    case 2: {
      // The factor min(W/w, H/h), compared and applied in integers: the limiting side fills
      // the client exactly and the other is truncated.
      long long w = width, h = height;
      if (w > cw || h > ch) {
        // For example, a client of 400x300 and a picture of 800x400: 800*300=240000 >=
        // 400*400=160000, so the width limits. That gives h=400*400/800=200 and w=400, and the top
        // lands at 50.
        if (w * ch >= h * cw) {
          h = std::max<long long>(1, h * cw / w);
          w = cw;
        } else {
          // The max with 1 keeps a very thin picture at least one pixel high or wide.
          w = std::max<long long>(1, w * ch / h);
          h = ch;
        }
      }
      // A picture that already fits keeps its size and is only centred.
      const long left = client.left + static_cast<long>((cw - w) / 2);
      const long top = client.top + static_cast<long>((ch - h) / 2);
      return RECT{left, top, left + static_cast<long>(w), top + static_cast<long>(h)};
    }
    default:
      // Modes 1, 3 and any unknown mode stretch the picture over the whole client.
      return client;
  }
}

}  // namespace miaohui::win32
