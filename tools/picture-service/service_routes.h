#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace miaohui {

// One file of the web page, built in at build time (web-page-gen).
struct WebFile {
  std::string_view target;  // "/", "/page.css", "/page.js"
  std::string_view content_type;
  std::string_view body;
};

// What a request target asks the service for, told without drawing.
struct Route {
  enum class Kind { health, web_file, picture, none } kind = Kind::none;
  std::size_t web_file = 0;  // for web_file: which of the files
};

// "/healthz" as it is; a file of the web page by its path, any query aside (a link passed around
// may gain one); a picture kind's target (read_request_target); none for any other target.
Route route_target(std::string_view target, std::span<const WebFile> web_files);

}  // namespace miaohui
