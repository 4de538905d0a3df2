#include "app/design_rules.h"

#include <algorithm>

namespace miaohui {

std::string shown_label_text(std::string_view text, LabelLines lines) {
  std::string shown(text);
  if (lines == LabelLines::single_centred) std::erase_if(shown, [](char c) { return c == '\r' || c == '\n'; });
  return shown;
}

Place frame_place(const WindowSettings& settings, const std::optional<Place>& screen) {
  Place frame{settings.left, settings.top, settings.outer.width, settings.outer.height};
  if (settings.placement == Placement::centred && screen) {
    frame.left = screen->left + (screen->width - settings.outer.width) / 2;
    frame.top = screen->top + (screen->height - settings.outer.height) / 2;
  }
  return frame;
}

}  // namespace miaohui
