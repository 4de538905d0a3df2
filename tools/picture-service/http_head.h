#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace miaohui {

// Bounds on what a client may send before its request is read.
struct HeadLimits {
  std::size_t request_line = 8192;  // past it: 414
  std::size_t head = 16384;         // request line and header fields together; past it: 431
  std::size_t fields = 100;         // header fields; past it: 431
};

// One request head, read from the start of a connection's buffer.
struct RequestHead {
  std::string method, target, version;  // version: "HTTP/1.0" or "HTTP/1.1"
  std::string host;                     // empty when absent
  std::string if_none_match;
  bool keep_alive = false;              // what the client asked for, by version and Connection
  bool has_body = false;                // a Content-Length above 0 or any Transfer-Encoding
  std::size_t size = 0;                 // bytes of the head, its empty line included
};

struct HeadResult {
  enum class State { incomplete, complete, refused } state = State::incomplete;
  RequestHead head;  // when complete
  int status = 0;    // when refused: 400, 414, 431 or 505
};

// Reads a head from buffer. Incomplete while no empty line has come and no bound is passed.
// Empty lines before the request line are skipped, as clients may send one after a body.
HeadResult read_request_head(std::string_view buffer, const HeadLimits& limits = {});

// True when an If-None-Match value names etag (a list, "*", weak forms compared weakly).
bool etag_matches(std::string_view if_none_match, std::string_view etag);

// The reason phrase of the statuses the service answers with.
std::string_view reason_phrase(int status);

}  // namespace miaohui
