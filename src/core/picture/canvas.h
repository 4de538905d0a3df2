#pragma once

// The memory a picture box's composed picture lives in: opaque 0xFFRRGGBB pixels
// (picture/blend.h), rows top to bottom, one row right after the other. The core writes it;
// a front end draws from it, either memory of the core's own or memory the front end gives
// (a 32-bit DIB section) so that drawing needs no copy.

#include <cstdint>
#include <functional>
#include <memory>

#include "picture/decode.h"

namespace miaohui {

class Canvas {
 public:
  virtual ~Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t* row(int y) { return pixels_ + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* row(int y) const { return pixels_ + static_cast<std::size_t>(y) * width_; }

  // Called after the core has written pixels.
  virtual void written() {}

 protected:
  Canvas() = default;
  // The pixels a subclass owns: width * height values, which it keeps for its lifetime.
  void attach(std::uint32_t* pixels, int width, int height) {
    pixels_ = pixels;
    width_ = width;
    height_ = height;
  }

 private:
  std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// Makes a canvas of width x height; nullptr when the size is out of bounds or no memory.
using CanvasMaker = std::function<std::unique_ptr<Canvas>(int width, int height)>;

// A canvas in memory of the core's own.
std::unique_ptr<Canvas> make_memory_canvas(int width, int height);

// Every pixel of canvas set to colour (0xFFRRGGBB).
void fill(Canvas& canvas, std::uint32_t colour);

// Writes image, every pixel blended over background (0xFFRRGGBB), into canvas of the same
// size; false, and canvas untouched, when the sizes differ or image is malformed.
bool blend_onto(const Image& image, std::uint32_t background, Canvas& canvas);

// A new canvas holding image over background; nullptr when image is empty or malformed or the
// canvas cannot be had.
std::unique_ptr<Canvas> compose_still(const Image& image, std::uint32_t background, const CanvasMaker& make_canvas);

}  // namespace miaohui
