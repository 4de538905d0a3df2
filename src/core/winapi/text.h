#pragma once

#include <string>
#include <string_view>

namespace miaohui::winapi {

// The program's texts are UTF-8; Win32 takes UTF-16. These two are the only crossings.
// Bytes that are not UTF-8 become U+FFFD; an unpaired surrogate becomes U+FFFD likewise.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace miaohui::winapi
