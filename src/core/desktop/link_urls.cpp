/*
 * Builds the messaging service's chat and group-join page URLs from the configured host slots and
 * fixed query strings, always over plain http.
 */
#include "config/host_slots.h"
#include "desktop/links.h"

namespace miaohui {

std::string chat_link() {
  return "http://" + std::string(chat_link_host) + "/msgrd?V=1&Uin=3816059471";
}

std::string group_link() {
  return "http://" + std::string(group_link_host) +
         "/wpa/qunwpa?idkey=5b0c7e93a1d24f86c3e07a5b19d68f2e40a7c3e95d1b6f08e2c4a9d73b5e1f06";
}

}  // namespace miaohui
