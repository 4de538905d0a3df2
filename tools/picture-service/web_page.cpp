#include "web_page.h"

#include <string>
#include <vector>

#include "etag.h"

namespace miaohui {

Answer web_page(std::size_t file) {
  // The tags are the same for the life of the build; worked out once, on first use.
  static const std::vector<std::string> etags = [] {
    std::vector<std::string> tags;
    for (const WebFile& f : web_files()) tags.push_back(strong_etag(f.body));
    return tags;
  }();
  const WebFile& f = web_files()[file];
  Answer a{200, std::string(f.content_type), std::string(f.body), etags[file], "no-cache"};
  a.headers = {{"Content-Security-Policy", std::string(web_page_policy)},
               {"X-Content-Type-Options", "nosniff"},
               {"Referrer-Policy", "no-referrer"}};
  return a;
}

}  // namespace miaohui
