#pragma once

#include <string_view>

namespace miaohui {

// The host slots, the program's only configuration. Each program and test links the values of
// its own (miaohui_host_config in cmake/MiaohuiConfig.cmake), so the code that uses them is
// compiled once.

// Picture services, each a host name with an optional ":port".
extern const std::string_view host_a;
extern const std::string_view host_b;
extern const std::string_view host_c;
extern const std::string_view host_d;
extern const std::string_view host_e;
extern const std::string_view host_f;
extern const std::string_view host_g;

// The messaging service's chat-with-contact and group-join pages.
extern const std::string_view chat_link_host;
extern const std::string_view group_link_host;

}  // namespace miaohui
