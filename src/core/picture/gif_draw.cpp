/*
 * Draws one decoded GIF image onto a logical-screen canvas and keeps the areas that frame disposal
 * clears, saves and restores. GifFrameDrawer::draw clips the image with visible_part, decodes its
 * LZW data through its decoder member, optionally saves the area it will cover, builds a palette
 * for the frame's colour table and transparent index, then copies each stored row to its screen
 * row, following the interlace passes. clear_area, save_area and restore_area take the same
 * clipped rectangle, so an area saved by draw is put back byte for byte.
 */
#include "picture/gif_draw.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "picture/image_util.h"

namespace miaohui::detail {

namespace {

// Opaque RGBA words for the table's colours, and for each index what of the pixel under it
// survives: all of it under the transparent index, nothing under a colour. Entries past
// the table stay transparent black, though the decoder lets no such index through.
struct Palette {
  // Each entry lies in memory as r, g, b, 255; the entry at the transparent index is 0.
  std::array<std::uint32_t, 256> colour;
  // All ones at the transparent index and zero elsewhere: a mask on the canvas pixel the index
  // lands on.
  std::array<std::uint32_t, 256> keep;
};

void fill_palette(std::span<const std::uint8_t> bytes, std::size_t table, int colours,
                  int transparent, Palette& palette) {
  palette.colour.fill(0);
  palette.keep.fill(0);
  for (int i = 0; i < colours; ++i) {
    // The table offset and colour count come from the parsed screen or image, and colours * 3
    // bytes from table must lie inside bytes.
    const std::uint8_t* rgb = bytes.data() + table + static_cast<std::size_t>(i) * 3;
    const std::uint8_t rgba[4] = {rgb[0], rgb[1], rgb[2], 255};
    std::memcpy(&palette.colour[static_cast<std::size_t>(i)], rgba, 4);
  }
  // A negative transparent means none; an index past the table's colours still becomes a
  // transparent one.
  if (transparent >= 0 && transparent < 256) {
    palette.colour[static_cast<std::size_t>(transparent)] = 0;
    palette.keep[static_cast<std::size_t>(transparent)] = ~std::uint32_t{0};
  }
}

void draw_row(const std::uint8_t* src, int n, std::uint8_t* dst, const Palette& palette,
              bool transparency) {
  if (!transparency) {
    // With no transparent index every pixel simply replaces what is under it.
    for (int i = 0; i < n; ++i) std::memcpy(dst + 4 * i, &palette.colour[src[i]], 4);
    return;
  }
  // Without a branch: transparent pixels come and go too irregularly to predict.
  for (int i = 0; i < n; ++i) {
    std::uint32_t under;
    std::memcpy(&under, dst + 4 * i, 4);
    // With index 5 transparent, keep[5] is all ones and colour[5] is 0, so the canvas pixel stays;
    // for any other index keep is 0, so its colour replaces the pixel.
    const std::uint32_t out = (under & palette.keep[src[i]]) | palette.colour[src[i]];
    std::memcpy(dst + 4 * i, &out, 4);
  }
}

// Computed in size_t, so y * width on a large canvas does not overflow int.
std::size_t pixel_offset(const Image& canvas, int x, int y) {
  const auto row = static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width);
  return 4 * (row + static_cast<std::size_t>(x));
}
std::uint8_t* pixel(Image& canvas, int x, int y) {
  return canvas.rgba.data() + pixel_offset(canvas, x, y);
}
const std::uint8_t* pixel(const Image& canvas, int x, int y) {
  return canvas.rgba.data() + pixel_offset(canvas, x, y);
}

}  // namespace

// Clamps the image's rectangle to the canvas: left 90 and width 20 on a 100-wide screen give x0 90
// and x1 100; an image starting past the right edge gives x0 == x1, an empty area.
GifRect visible_part(const GifImage& image, int width, int height) {
  GifRect r;
  r.x0 = std::min(image.left, width);
  r.y0 = std::min(image.top, height);
  r.x1 = std::min(image.left + image.width, width);
  r.y1 = std::min(image.top + image.height, height);
  return r;
}

// Clearing sets every byte to 0, transparent black, the state a playback canvas starts in.
void clear_area(Image& canvas, GifRect area) {
  if (area.empty()) return;
  const std::size_t row_bytes = static_cast<std::size_t>(area.x1 - area.x0) * 4;
  for (int y = area.y0; y < area.y1; ++y) std::memset(pixel(canvas, area.x0, y), 0, row_bytes);
}

// saved holds the area's rows packed without the canvas stride; it is cleared even for an empty
// area, so no earlier save is left to restore.
void save_area(const Image& canvas, GifRect area, std::vector<std::uint8_t>& saved) {
  saved.clear();
  if (area.empty()) return;
  const std::size_t row_bytes = static_cast<std::size_t>(area.x1 - area.x0) * 4;
  saved.resize(row_bytes * static_cast<std::size_t>(area.y1 - area.y0));
  for (int y = area.y0; y < area.y1; ++y) {
    std::memcpy(saved.data() + row_bytes * static_cast<std::size_t>(y - area.y0),
                pixel(canvas, area.x0, y), row_bytes);
  }
}

void restore_area(Image& canvas, GifRect area, const std::vector<std::uint8_t>& saved) {
  if (area.empty()) return;
  const std::size_t row_bytes = static_cast<std::size_t>(area.x1 - area.x0) * 4;
  // A save of another size, from another area or from none, is not applied, so no row reads past
  // the end of saved.
  if (saved.size() != row_bytes * static_cast<std::size_t>(area.y1 - area.y0)) return;
  for (int y = area.y0; y < area.y1; ++y) {
    std::memcpy(pixel(canvas, area.x0, y),
                saved.data() + row_bytes * static_cast<std::size_t>(y - area.y0), row_bytes);
  }
}

Refusal GifFrameDrawer::draw(std::span<const std::uint8_t> bytes, const GifScreen& screen,
                             const GifImage& image, int transparent, Image& canvas,
                             std::vector<std::uint8_t>* saved) {
  const GifRect area = visible_part(image, canvas.width, canvas.height);
  // Cleared first, so every early return leaves no save from an earlier frame.
  if (saved) saved->clear();
  if (image.width == 0 || image.height == 0) return Refusal::none;  // needs no data at all
  // The code size is checked before the visibility test, so a bad one refuses an image even where
  // none of it shows.
  if (!lzw_code_size_ok(image.min_code_size)) return Refusal::bad_lzw_code;
  // Nothing of it shows: its data is not decoded.
  if (area.empty()) return Refusal::none;
  const std::int64_t pixel_count = std::int64_t{image.width} * image.height;
  // The bound is on the image's own size, which may be larger than the screen's, since all of its
  // indices are decoded.
  if (pixel_count > max_picture_pixels) return Refusal::bad_size;

  const bool local = image.local_colours > 0;
  const int colours = local ? image.local_colours : screen.global_colours;
  std::size_t count = 0;
  // count receives how many indices were decoded, which can be fewer than pixel_count; rows past
  // it are not drawn.
  const Refusal refusal = lzw_.decode(bytes, image.data, image.min_code_size,
                                      static_cast<std::size_t>(pixel_count), colours, transparent,
                                      count);
  if (refusal != Refusal::none) return refusal;

  // The save comes after a successful decode and before any pixel changes, so a refused frame
  // leaves the canvas and the save as they were.
  if (saved) save_area(canvas, area, *saved);
  Palette palette;
  fill_palette(bytes, local ? image.local_table : screen.global_table, colours, transparent,
               palette);

  // Rows come in stored order; an interlaced image stores every 8th row from 0, every 8th
  // from 4, every 4th from 2, then every 2nd from 1.
  static constexpr int pass_start[4] = {0, 4, 2, 1};
  static constexpr int pass_step[4] = {8, 8, 4, 2};
  // Interlaced with height 10: pass 0 covers rows 0 and 8, pass 1 row 4, pass 2 rows 2 and 6, pass
  // 3 rows 1, 3, 5, 7 and 9, while stored counts 0 to 9 across them.
  const int passes = image.interlaced ? 4 : 1;
  const std::size_t stride = static_cast<std::size_t>(image.width);
  std::size_t stored = 0;
  for (int pass = 0; pass < passes; ++pass) {
    const int step = image.interlaced ? pass_step[pass] : 1;
    for (int row = image.interlaced ? pass_start[pass] : 0; row < image.height;
         row += step, ++stored) {
      const std::size_t first = stored * stride;
      // Rows are taken in stored order, so the first row the decoded data does not reach ends
      // drawing: every later row starts even further on.
      if (first >= count) return Refusal::none;
      const int y = image.top + row;
      if (y < area.y0 || y >= area.y1) continue;
      // A partly decoded row draws only its decoded pixels: reached caps x1.
      const int reached = static_cast<int>(std::min(count - first, stride));
      const int x1 = std::min(area.x1, image.left + reached);
      if (x1 <= area.x0) continue;
      // The offset skips the image's columns left of the visible area, so the first index drawn is
      // the one at area.x0.
      draw_row(lzw_.indices() + first + static_cast<std::size_t>(area.x0 - image.left),
               x1 - area.x0, pixel(canvas, area.x0, y), palette, transparent >= 0);
    }
  }
  return Refusal::none;
}

}  // namespace miaohui::detail
