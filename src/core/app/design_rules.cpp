/*
 * Computes what every front end derives from a design in the same way: the label text shown, where
 * a frame opens, and lengths scaled from 96 DPI. frame_place_at_dpi scales the settings and hands
 * them to frame_place, so both centre alike.
 */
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
    // Example: a screen at left 0 and 1920 wide with outer width 789 gives (1920 - 789) / 2 = 565.
    frame.left = screen->left + (screen->width - settings.outer.width) / 2;
    frame.top = screen->top + (screen->height - settings.outer.height) / 2;
  }
  return frame;
}

int scale_length(int length, int dpi) {
  const long long product = static_cast<long long>(length) * dpi;
  const long long half = design_dpi / 2;
  // Example at 144 DPI: 13 gives (1872 + 48) / 96 = 20 and -13 gives -20, halves away from zero,
  // where plain division would round toward zero.
  return static_cast<int>(product >= 0 ? (product + half) / design_dpi : -((-product + half) / design_dpi));
}

Place scale_place(const Place& place, int dpi) {
  return {scale_length(place.left, dpi), scale_length(place.top, dpi), scale_length(place.width, dpi),
          scale_length(place.height, dpi)};
}

Place frame_place_at_dpi(const WindowSettings& settings, Extent frame_96, Extent frame_at_dpi, int dpi,
                         const std::optional<Place>& screen) {
  WindowSettings scaled = settings;
  scaled.left = scale_length(settings.left, dpi);
  scaled.top = scale_length(settings.top, dpi);
  // The 96-DPI frame comes off before scaling and the frame at dpi goes on after: outer 354,
  // frames 6 and 9, at 144 DPI gives 522 + 9 = 531.
  scaled.outer.width = scale_length(settings.outer.width - frame_96.width, dpi) + frame_at_dpi.width;
  scaled.outer.height = scale_length(settings.outer.height - frame_96.height, dpi) + frame_at_dpi.height;
  return frame_place(scaled, screen);
}

}  // namespace miaohui
