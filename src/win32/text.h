#pragma once

// The one place where text crosses into Win32: the program's texts are UTF-8, the W functions
// take UTF-16.

#include <string>
#include <string_view>

namespace miaohui::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace miaohui::win32
