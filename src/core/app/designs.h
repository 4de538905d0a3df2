#pragma once

#include <string_view>

#include "app/design.h"

namespace miaohui {

// The program's two windows.
enum class WindowId { welcome, main };

// The main window's controls that the actions read and write, by their design names.
inline constexpr std::string_view name_control = "姓名";
inline constexpr std::string_view picture_control = "图片框1";

const WindowDesign& welcome_design();
const WindowDesign& main_design();

const WindowDesign& design_of(WindowId id);

}  // namespace miaohui
