/*
 * Decides what a target asks for without drawing, trying health, then web files, then picture
 * kinds.
 */
#include "service_routes.h"

#include "service_request.h"

namespace miaohui {

Route route_target(std::string_view target, std::span<const WebFile> web_files) {
  // Exact match only: "/healthz?x" falls through.
  if (target == "/healthz") return {Route::Kind::health};
  const std::string_view path = target.substr(0, target.find('?'));
  for (std::size_t i = 0; i < web_files.size(); ++i) {
    if (web_files[i].target == path) return {Route::Kind::web_file, i};
  }
  if (read_request_target(target)) return {Route::Kind::picture};
  return {};
}

}  // namespace miaohui
