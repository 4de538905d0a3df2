#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/design.h"

namespace miaohui {

// What every front end makes of a design in the same way, whatever its toolkit.

// The text a transparent label shows: a single-line label draws CR and LF as nothing (they
// neither break the line nor take room); a wrapping label shows its text as it is.
std::string shown_label_text(std::string_view text, LabelLines lines);

// Where the window's frame opens, with the design's outer size: its stored place, or, for a
// centred window, the middle of screen by the outer size (frame and title bar included). A
// centred window with no screen known opens at its stored place.
Place frame_place(const WindowSettings& settings, const std::optional<Place>& screen);

// A design's places and sizes are pixels at 96 DPI. At another DPI each length is multiplied
// by dpi / 96 and rounded to the nearest pixel, halves away from zero (as Windows' MulDiv
// rounds); a place's left, top, width and height are each scaled so.
constexpr int design_dpi = 96;
int scale_length(int length, int dpi);
Place scale_place(const Place& place, int dpi);

// The frame of a window shown at dpi, for a system whose frame around the client area takes
// frame_96 at 96 DPI and frame_at_dpi at dpi. The client area is the one the design's outer
// size leaves at 96 DPI, scaled; the outer size adds the frame at dpi. The stored place is
// scaled; a centred window is centred on screen (device pixels) by that outer size. At 96 DPI
// this is frame_place.
Place frame_place_at_dpi(const WindowSettings& settings, Extent frame_96, Extent frame_at_dpi, int dpi,
                         const std::optional<Place>& screen);

}  // namespace miaohui
