#include "web_page.h"

#include <string>
#include <vector>

#include "etag.h"

namespace miaohui {

std::optional<Answer> web_page(std::string_view target) {
  // The tags are the same for the life of the build; worked out once, on first use.
  static const std::vector<std::string> etags = [] {
    std::vector<std::string> tags;
    for (const WebFile& f : web_files()) tags.push_back(strong_etag(f.body));
    return tags;
  }();
  // A link passed around may gain a query ("/?from=..."): the page is the same.
  const std::string_view path = target.substr(0, target.find('?'));
  const auto files = web_files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].target != path) continue;
    Answer a{200, std::string(files[i].content_type), std::string(files[i].body), etags[i], "no-cache"};
    a.headers = {{"Content-Security-Policy", std::string(web_page_policy)},
                 {"X-Content-Type-Options", "nosniff"},
                 {"Referrer-Policy", "no-referrer"}};
    return a;
  }
  return std::nullopt;
}

}  // namespace miaohui
