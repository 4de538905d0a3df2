// Any bytes as an If-None-Match value, against a tag of the service's form and against tags
// taken from the input. A list names a tag only where the tag's quoted text or "*" is in it;
// the tag in any place of a list, among any other items, is named; a weak tag matches as the
// strong one does.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http_head.h"

namespace {

using miaohui::etag_matches;

void check(std::string_view list, std::string_view tag) {
  std::string_view strong = tag;
  if (strong.starts_with("W/")) strong.remove_prefix(2);
  const bool matches = etag_matches(list, tag);
  if (matches != etag_matches(list, strong) || matches != etag_matches(list, "W/" + std::string(strong))) std::abort();
  if (matches && list.find('*') == std::string_view::npos &&
      (strong.empty() || list.find(strong) == std::string_view::npos)) {
    std::abort();
  }
  if (matches && list.find_first_not_of(" \t,") == std::string_view::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view list(reinterpret_cast<const char*>(data), size);
  const std::string own = "\"0123456789abcdef0123456789abcdef\"";
  check(list, own);
  // A tag from the input: the first quoted stretch of it, W/ and all when it has one.
  const std::size_t open = list.find('"');
  const std::size_t close = open == std::string_view::npos ? open : list.find('"', open + 1);
  if (close != std::string_view::npos) {
    const std::size_t start = open >= 2 && list.substr(open - 2, 2) == "W/" ? open - 2 : open;
    check(list, list.substr(start, close + 1 - start));
  }

  // The service's tag put into the list before it and after each of its first commas.
  std::size_t at = 0;
  for (int i = 0; i < 8 && at != std::string_view::npos; ++i) {
    const std::string placed = std::string(list.substr(0, at)) + " " + own + " ," + std::string(list.substr(at));
    if (!etag_matches(placed, own)) std::abort();
    at = list.find(',', at);
    if (at != std::string_view::npos) ++at;
  }
  if (!etag_matches(std::string(list) + ", W/" + own, own)) std::abort();
  return 0;
}
