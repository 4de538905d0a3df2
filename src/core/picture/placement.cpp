#include "picture/placement.h"

#include <algorithm>
#include <cstdint>

namespace miaohui {

namespace {

// Mode 2: the factor is min(W/w, H/h), compared and applied in integers so that the
// limiting side fills the client exactly and the other is truncated.
Size shrink_to_fit(Size picture, Size client) {
  const std::int64_t w = picture.width, h = picture.height;
  const std::int64_t cw = client.width, ch = client.height;
  if (w <= cw && h <= ch) return picture;
  if (w * ch >= h * cw) {  // the width limits
    return {static_cast<int>(cw), static_cast<int>(std::max<std::int64_t>(1, h * cw / w))};
  }
  return {static_cast<int>(std::max<std::int64_t>(1, w * ch / h)), static_cast<int>(ch)};
}

}  // namespace

Rect place_picture(int display_mode, const Rect& client, Size picture) {
  if (picture.empty() || client.empty()) return {};
  switch (display_mode) {
    case 0:
      return {client.left, client.top, picture.width, picture.height};
    case 2: {
      const Size size = shrink_to_fit(picture, client.size());
      return {client.left + (client.width - size.width) / 2, client.top + (client.height - size.height) / 2,
              size.width, size.height};
    }
    default:
      return client;
  }
}

}  // namespace miaohui
