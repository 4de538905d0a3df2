#pragma once

#include <span>
#include <string_view>

#include "http_exchange.h"
#include "service_routes.h"

namespace miaohui {

// The page's files, as web-page-gen filled them in.
std::span<const WebFile> web_files();

// The answer of one of web_files() (route_target tells which): its bytes with a strong ETag (so a
// revalidation gets 304), revalidated on every use, and the page's security policy.
Answer web_page(std::size_t file);

// The policy the page is served with: its own files only, pictures also from blob: URLs.
inline constexpr std::string_view web_page_policy =
    "default-src 'self'; img-src 'self' blob:; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

}  // namespace miaohui
