// Any bytes as the start of a connection, read as a request head with the limits at their
// defaults or at small values (the first byte chooses). The head must read the same however a
// connection delivers it: each prefix reads as incomplete or as the whole does. What is read must
// be what a browser sends or nginx passes on; what is refused gets a status the README lists.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http_fuzz_support.h"
#include "http_head.h"

namespace {

using miaohui::HeadLimits;
using miaohui::HeadResult;

bool same(const HeadResult& a, const HeadResult& b) {
  if (a.state != b.state || a.status != b.status) return false;
  const miaohui::RequestHead &x = a.head, &y = b.head;
  return x.method == y.method && x.target == y.target && x.version == y.version && x.host == y.host &&
         x.if_none_match == y.if_none_match && x.keep_alive == y.keep_alive && x.has_body == y.has_body &&
         x.size == y.size;
}

bool is_control(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// A head read whole: a token method, an origin-form target of visible bytes, HTTP/1.0 or 1.1,
// and no byte a browser never sends and nginx refuses: no NUL, no CR but before LF.
void check_accepted(std::string_view bytes, const HeadResult& r, const HeadLimits& limits) {
  const miaohui::RequestHead& head = r.head;
  if (head.size == 0 || head.size > bytes.size() || head.size > limits.head) std::abort();
  if (head.method.empty() || head.target.empty() || head.target.front() != '/') std::abort();
  if (head.target.size() > limits.request_line) std::abort();
  if (std::any_of(head.target.begin(), head.target.end(), [](char c) { return c == ' ' || is_control(c); })) {
    std::abort();
  }
  if (head.version != "HTTP/1.0" && head.version != "HTTP/1.1") std::abort();
  const std::string_view read = bytes.substr(0, head.size);
  if (read.find('\0') != std::string_view::npos) std::abort();
  for (std::size_t i = read.find('\r'); i != std::string_view::npos; i = read.find('\r', i + 1)) {
    if (i + 1 >= read.size() || read[i + 1] != '\n') std::abort();
  }
  if (!read.ends_with("\n\n") && !read.ends_with("\n\r\n")) std::abort();
  for (const std::string& field : {head.host, head.if_none_match}) {
    if (field.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  // The head stands alone: what follows it is no part of it.
  if (!same(miaohui::read_request_head(read, limits), r)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const HeadLimits limits = miaohui::fuzz::limits_of(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const HeadResult whole = miaohui::read_request_head(bytes, limits);
  switch (whole.state) {
    case HeadResult::State::incomplete:
      if (whole.status != 0) std::abort();
      break;
    case HeadResult::State::refused:
      if (whole.status != 400 && whole.status != 414 && whole.status != 431 && whole.status != 505) std::abort();
      break;
    case HeadResult::State::complete:
      check_accepted(bytes, whole, limits);
      break;
  }

  // A connection reads again from the start each time bytes come, and acts on the first read
  // that is not incomplete; so each prefix must be incomplete or read as the whole. Every prefix
  // of a short input; of a longer one those around each line's end and a few between.
  const std::size_t end = whole.state == HeadResult::State::complete ? whole.head.size : bytes.size();
  auto check_prefix = [&](std::size_t n) {
    const HeadResult part = miaohui::read_request_head(bytes.substr(0, n), limits);
    if (part.state == HeadResult::State::complete) {
      if (n < end || !same(part, whole)) std::abort();
    } else if (part.state == HeadResult::State::refused) {
      if (whole.state != HeadResult::State::refused || part.status != whole.status) std::abort();
    }
  };
  if (end <= 512) {
    for (std::size_t n = 0; n < end; ++n) check_prefix(n);
  } else {
    for (std::size_t i = bytes.find_first_of("\r\n"); i < end; i = bytes.find_first_of("\r\n", i + 1)) {
      for (std::size_t n = i > 0 ? i - 1 : 0; n <= i + 1 && n < end; ++n) check_prefix(n);
    }
    for (std::size_t n = 0; n < end; n += end / 16) check_prefix(n);
    for (std::size_t n : {end - 1, limits.request_line, limits.request_line + 1, limits.head, limits.head + 1}) {
      if (n < end) check_prefix(n);
    }
  }
  return 0;
}
