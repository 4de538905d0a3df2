#pragma once

#include <string>
#include <string_view>

namespace miaohui {

std::string chat_link();   // chat-with-contact page
std::string group_link();  // group-join page

// Hands url unchanged to the system's opener and returns at once, reporting nothing. POSIX
// (links_posix.cpp): the one argument of xdg-open, started detached in a process group of its
// own. Windows (links_win32.cpp): ShellExecuteW "open", the handler of the url's scheme. A url
// holding a zero byte is not launched.
void open_link(std::string_view url);

}  // namespace miaohui
