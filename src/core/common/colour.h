#pragma once

#include <cstdint>

namespace miaohui {

// Colours as the designs give them: 0x00BBGGRR, or this marker, which stands for the button
// face of the system palette and is looked up when drawn.
inline constexpr std::uint32_t button_face_colour = 0xFF000000;

}  // namespace miaohui
