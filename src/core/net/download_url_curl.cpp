/*
 * Checks a download URL with libcurl's URL parser before it is requested. It parses the whole
 * string, demands an http or https scheme, and measures the host, the credentials and the path
 * with query and fragment against the limits. It returns the URL cut at its fragment. Each part is
 * copied out of libcurl into a std::string and freed through the same curl_api table.
 */
#include "net/download_url.h"

#include <memory>

#include "net/http_client_internal.h"

namespace miaohui {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_api()->url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct PartDeleter {
  void operator()(char* part) const { curl_api()->free(part); }
};

// One part of a parsed URL; empty when the URL has none.
std::string url_part(CURLU* url, CURLUPart which) {
  char* raw = nullptr;
  // A missing part comes back as an error code or as null, and both become the empty string.
  if (curl_api()->url_get(url, which, &raw, 0) != CURLUE_OK || raw == nullptr) return {};
  std::unique_ptr<char, PartDeleter> owned(raw);
  return std::string(raw);
}

bool is_http_scheme(std::string_view scheme) {
  // ASCII-only folding, so the result does not depend on the locale.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  std::string folded;
  for (char c : scheme) folded += lower(c);
  return folded == "http" || folded == "https";
}

}  // namespace

std::optional<std::string> download_target_url(std::string_view url) {
  // libcurl takes zero-terminated strings: a zero byte inside would silently shorten the URL.
  if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string whole(url);

  const CurlApi* curl = curl_api();
  if (curl == nullptr) return std::nullopt;
  UrlHandle parsed(curl->url());
  if (!parsed) return std::nullopt;
  // Dot segments stay as written, and a URL without a scheme is refused, not guessed.
  if (curl->url_set(parsed.get(), CURLUPART_URL, whole.c_str(),
                   CURLU_PATH_AS_IS | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  if (!is_http_scheme(url_part(parsed.get(), CURLUPART_SCHEME))) return std::nullopt;

  const std::string host = url_part(parsed.get(), CURLUPART_HOST);
  if (host.empty() || host.size() > max_host_chars) return std::nullopt;
  if (url_part(parsed.get(), CURLUPART_USER).size() > max_credential_chars ||
      url_part(parsed.get(), CURLUPART_PASSWORD).size() > max_credential_chars) {
    return std::nullopt;
  }

  std::size_t object = url_part(parsed.get(), CURLUPART_PATH).size();
  if (const std::string query = url_part(parsed.get(), CURLUPART_QUERY); !query.empty()) {
    // Adds one for the "?" that the query part omits; for example, path "/a.jpg" (6) with query
    // "x=1" (3) counts 10.
    object += 1 + query.size();
  }
  if (const std::string fragment = url_part(parsed.get(), CURLUPART_FRAGMENT); !fragment.empty()) {
    object += 1 + fragment.size();
  }
  if (object > max_object_chars) return std::nullopt;

  // The fragment is never sent; find returns npos when there is none, and substr then keeps the
  // whole URL.
  return whole.substr(0, whole.find('#'));
}

}  // namespace miaohui
