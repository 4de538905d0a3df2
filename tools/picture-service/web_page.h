#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "http_server.h"

namespace miaohui {

// One file of the web page, built in at build time (web-page-gen).
struct WebFile {
  std::string_view target;  // "/", "/page.css", "/page.js"
  std::string_view content_type;
  std::string_view body;
};

std::span<const WebFile> web_files();

// The answer for a target whose path (any query aside) names a file of the page: its bytes with a strong ETag (so a
// revalidation gets 304), revalidated on every use, and the page's security policy. Nothing for
// any other target.
std::optional<Answer> web_page(std::string_view target);

// The policy the page is served with: its own files only, pictures also from blob: URLs.
inline constexpr std::string_view web_page_policy =
    "default-src 'self'; img-src 'self' blob:; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

}  // namespace miaohui
