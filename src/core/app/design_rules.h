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

}  // namespace miaohui
