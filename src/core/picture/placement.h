#pragma once

namespace miaohui {

struct Size {
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  Size size() const { return {width, height}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a picture of the given size is drawn inside a client rectangle, by display mode:
// 0 natural size at the top-left (the caller clips), 1 and 3 the whole client area,
// 2 centred at natural size, or shrunk with its aspect kept when it does not fit; never enlarged.
// An unknown mode places as mode 1. An empty picture or client area gives an empty rectangle.
Rect place_picture(int display_mode, const Rect& client, Size picture);

}  // namespace miaohui
