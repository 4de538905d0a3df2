#include "http_head.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace miaohui {

namespace {

bool is_token_char(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (std::isalnum(b)) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Whether a comma-separated header value holds token, in any case.
bool lists(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (same_name(trim(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

HeadResult refused(int status) {
  HeadResult result;
  result.state = HeadResult::State::refused;
  result.status = status;
  return result;
}

// The next line ending at "\n" (a "\r" before it dropped); nothing when none has come.
std::optional<std::string_view> next_line(std::string_view buffer, std::size_t& at) {
  const std::size_t end = buffer.find('\n', at);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = buffer.substr(at, end - at);
  if (line.ends_with('\r')) line.remove_suffix(1);
  at = end + 1;
  return line;
}

}  // namespace

HeadResult read_request_head(std::string_view buffer, const HeadLimits& limits) {
  std::size_t at = 0, line_start = 0;
  std::optional<std::string_view> line;
  // Stray empty lines first, no more than the head's bound of them.
  while (true) {
    line_start = at;
    line = next_line(buffer, at);
    if (!line || !line->empty()) break;
    if (at > limits.head) return refused(400);
  }
  if (!line) {
    // A request line still coming; a carriage return at its end may be the one before its line
    // feed, no part of the line, so that it reads the same however the bytes are cut.
    const std::size_t pending = buffer.size() - line_start - (buffer.ends_with('\r') ? 1 : 0);
    return pending > limits.request_line ? refused(414) : HeadResult{};
  }
  if (line->size() > limits.request_line) return refused(414);

  HeadResult result;
  RequestHead& head = result.head;
  const std::size_t sp1 = line->find(' ');
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line->find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || line->find(' ', sp2 + 1) != std::string_view::npos) return refused(400);
  const std::string_view method = line->substr(0, sp1), target = line->substr(sp1 + 1, sp2 - sp1 - 1),
                         version = line->substr(sp2 + 1);
  if (method.empty() || !std::all_of(method.begin(), method.end(), is_token_char)) return refused(400);
  // A path and query, as a browser sends them and nginx passes them on; no other form.
  if (!target.starts_with('/') || std::any_of(target.begin(), target.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b <= 0x20 || b == 0x7F;
      })) {
    return refused(400);
  }
  if (!version.starts_with("HTTP/1.") || version.size() != 8 || !std::isdigit(static_cast<unsigned char>(version[7]))) {
    return version.starts_with("HTTP/") ? refused(505) : refused(400);
  }
  head.method = method;
  head.target = target;
  head.version = version[7] == '0' ? "HTTP/1.0" : "HTTP/1.1";
  head.keep_alive = version[7] != '0';

  bool has_host = false;
  std::size_t fields = 0;
  while (true) {
    line = next_line(buffer, at);
    if (!line) return buffer.size() > limits.head ? refused(431) : HeadResult{};
    if (at > limits.head) return refused(431);
    if (line->empty()) break;
    if (++fields > limits.fields) return refused(431);
    // A field folded onto a second line is refused, as is a name with spaces before the colon.
    if (line->front() == ' ' || line->front() == '\t') return refused(400);
    const std::size_t colon = line->find(':');
    if (colon == 0 || colon == std::string_view::npos) return refused(400);
    const std::string_view name = line->substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), is_token_char)) return refused(400);
    const std::string_view value = trim(line->substr(colon + 1));
    // A NUL or a carriage return not ending the line: nginx refuses both, no browser sends them.
    if (value.find_first_of(std::string_view("\0\r", 2)) != std::string_view::npos) return refused(400);
    if (same_name(name, "Host")) {
      if (has_host) return refused(400);
      has_host = true;
      head.host = value;
    } else if (same_name(name, "If-None-Match")) {
      if (!head.if_none_match.empty()) head.if_none_match += ", ";
      head.if_none_match += value;
    } else if (same_name(name, "Connection")) {
      if (lists(value, "close")) head.keep_alive = false;
      if (lists(value, "keep-alive") && head.version == "HTTP/1.0") head.keep_alive = true;
    } else if (same_name(name, "Content-Length")) {
      if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return refused(400);
      }
      if (value.find_first_not_of('0') != std::string_view::npos) head.has_body = true;
    } else if (same_name(name, "Transfer-Encoding")) {
      head.has_body = true;
    }
  }
  if (head.version == "HTTP/1.1" && !has_host) return refused(400);
  head.size = at;
  result.state = HeadResult::State::complete;
  return result;
}

bool etag_matches(std::string_view if_none_match, std::string_view etag) {
  std::string_view own = etag;
  if (own.starts_with("W/")) own.remove_prefix(2);
  std::string_view rest = if_none_match;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view item = trim(rest.substr(0, comma));
    if (item == "*") return true;
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (!own.empty() && item == own) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

}  // namespace miaohui
