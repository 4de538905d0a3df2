// request_url_tool: the core's picture kinds and request URLs for the web page's browser test,
// so that what the page must send comes from the program's own code.
//
//   request_url_tool kinds   one line a kind: button, caption, its list's label (or "-") and
//                            the list's item count, separated by tabs
//   request_url_tool urls    for each line "button<TAB>selected index<TAB>name in hex" on
//                            standard input, the request URL that build_request_url gives
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "request/option_lists.h"
#include "request/picture_kind.h"
#include "request/request_url.h"

namespace {

std::string from_hex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace miaohui;
  const std::string_view mode = argc == 2 ? argv[1] : "";
  if (mode == "kinds") {
    for (const PictureKind& kind : picture_kinds()) {
      const OptionList* list = kind.has_option_list() ? find_option_list(kind.option_list) : nullptr;
      std::cout << kind.button << '\t' << kind.caption << '\t' << (list ? list->label : "-") << '\t'
                << (list ? list->items.size() : 0) << '\n';
    }
    return 0;
  }
  if (mode != "urls") {
    std::fputs("usage: request_url_tool kinds | urls\n", stderr);
    return 2;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto tab1 = line.find('\t');
    const auto tab2 = line.find('\t', tab1 + 1);
    const PictureKind* kind = tab1 == std::string::npos ? nullptr : find_picture_kind(line.substr(0, tab1));
    if (!kind || tab2 == std::string::npos) {
      std::fprintf(stderr, "request_url_tool: bad line: %s\n", line.c_str());
      return 1;
    }
    std::cout << build_request_url(*kind, from_hex(line.substr(tab2 + 1)), std::stoi(line.substr(tab1 + 1, tab2 - tab1 - 1)))
              << '\n';
  }
  return 0;
}
