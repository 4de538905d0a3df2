// Any bytes as a request target. What reads as a picture request, sent again as the program
// sends it (build_request_url), reads back to the same kinds, option and name; the route of a
// target agrees with that reading; a file of the web page keeps its route whatever query follows.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "request/option_lists.h"
#include "request/picture_kind.h"
#include "request/request_url.h"
#include "http_fuzz_support.h"
#include "service_request.h"
#include "service_routes.h"

namespace {

using miaohui::Route;

using miaohui::fuzz::web_files;

// The list index an option field stands for when the program could have sent it: "0" for none,
// else the index + 1 in plain digits; -2 for any other field.
int sent_index(std::string_view option) {
  if (option == "0") return -1;
  if (option.empty() || option.size() > 9 || option.front() < '1' || option.front() > '9') return -2;
  int number = 0;
  for (char c : option) {
    if (c < '0' || c > '9') return -2;
    number = number * 10 + (c - '0');
  }
  return number - 1;
}

std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const auto request = miaohui::read_request_target(target);
  const Route route = miaohui::route_target(target, web_files);
  if ((route.kind == Route::Kind::picture && !request) || (route.kind == Route::Kind::none && request)) std::abort();
  if (route.kind == Route::Kind::web_file &&
      target.substr(0, target.find('?')) != web_files[route.web_file].target) {
    std::abort();
  }
  for (std::size_t i = 0; i < std::size(web_files); ++i) {
    const Route with_query = miaohui::route_target(std::string(web_files[i].target) + "?" + std::string(target), web_files);
    if (with_query.kind != Route::Kind::web_file || with_query.web_file != i) std::abort();
  }
  if (!request) return 0;

  if (request->kinds.empty()) std::abort();
  // A name is cut to its bound, the ellipsis after it.
  if (characters(request->name) > miaohui::max_name_characters + 1) std::abort();
  for (const miaohui::PictureKind* kind : request->kinds) {
    if (!target.starts_with(kind->head)) std::abort();
    if (kind->has_option_list()) {
      const miaohui::OptionList* list = miaohui::find_option_list(kind->option_list);
      if (list == nullptr || miaohui::describe_option(*list, request->option).empty()) std::abort();
    } else if (!request->option.empty()) {
      std::abort();
    }
  }

  const miaohui::PictureKind& kind = *request->kinds.front();
  const int index = kind.has_option_list() ? sent_index(request->option) : -1;
  if (index == -2) return 0;  // an option field the program never sends
  const std::string url = miaohui::build_request_url(kind, request->name, index);
  const std::size_t path = url.find('/', std::string_view("http://").size());
  const auto again = miaohui::read_request_target(std::string_view(url).substr(path));
  if (!again || again->kinds != request->kinds || again->option != request->option || again->name != request->name) {
    std::abort();
  }
  return 0;
}
