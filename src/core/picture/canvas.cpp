/*
 * Makes canvases in the core's own memory and writes composed pictures into any canvas.
 * compose_still checks the image, asks the given maker for a canvas of the image's size, and
 * blends every row onto it through blend_onto, dropping the canvas when the blend is refused. fill
 * and blend_onto each call written() once, after all rows are written, so a subclass gets one
 * notice a picture.
 */
#include "picture/canvas.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/allocation.h"
#include "picture/blend.h"

namespace miaohui {

namespace {

class MemoryCanvas final : public Canvas {
 public:
  // The vector is sized before attach takes its data pointer, and nothing resizes it afterwards,
  // so the pointer stays valid as long as the canvas lives.
  MemoryCanvas(int width, int height) : pixels_(static_cast<std::size_t>(width) * height) {
    attach(pixels_.data(), width, height);
  }

 private:
  std::vector<std::uint32_t> pixels_;
};

// An image is usable only when its byte count is exactly 4 bytes a pixel; an empty Image (width 0)
// fails here, so no caller indexes past rgba.
bool well_formed(const Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

}  // namespace

std::unique_ptr<Canvas> make_memory_canvas(int width, int height) {
  // A side of 0, a negative side or a side over max_picture_side gives nullptr before any memory
  // is asked for; a failed allocation of the pixels throws bad_alloc, caught below.
  if (width <= 0 || height <= 0 || width > max_picture_side || height > max_picture_side) return nullptr;
  try {
    const RecoverableAllocation picture_memory;
    return std::make_unique<MemoryCanvas>(width, height);
  } catch (const std::bad_alloc&) {
    return nullptr;  // no memory for drawing: no picture
  }
}

void fill(Canvas& canvas, std::uint32_t colour) {
  // Rows follow one another with no gap, so one run of width * height words from row 0 covers the
  // whole canvas.
  std::fill_n(canvas.row(0), static_cast<std::size_t>(canvas.width()) * canvas.height(), colour);
  canvas.written();
}

bool blend_onto(const Image& image, std::uint32_t background, Canvas& canvas) {
  if (!well_formed(image) || image.width != canvas.width() || image.height != canvas.height()) return false;
  for (int y = 0; y < image.height; ++y) blend_row(image, y, background, canvas.row(y));
  canvas.written();
  return true;
}

std::unique_ptr<Canvas> compose_still(const Image& image, std::uint32_t background, const CanvasMaker& make_canvas) {
  if (!well_formed(image)) return nullptr;
  std::unique_ptr<Canvas> canvas = make_canvas(image.width, image.height);
  // A canvas from the maker whose size differs from the image's is dropped, so the caller gets a
  // fully composed canvas or nullptr, never a half-written one.
  if (canvas && !blend_onto(image, background, *canvas)) canvas.reset();
  return canvas;
}

}  // namespace miaohui
