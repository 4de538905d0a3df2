#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace miaohui {

// The text with the bytes a terminal or a line-based reader should not get raw (controls, DEL,
// the backslash) as \xNN; with escape_quote the double quote too, which closes a field of the
// access log.
std::string printable(std::string_view text, bool escape_quote = false);

// "Sun, 06 Nov 1994 08:49:37 GMT", for the Date field.
std::string http_date(std::time_t t);

// "06/Nov/1994:08:49:37 +0000", the time of an access-log line.
std::string log_time(std::time_t t);

// What one access-log line tells of a request.
struct AccessRecord {
  std::string peer;          // the client's address
  std::time_t time = 0;      // when the request began
  std::string request_line;  // empty when none was read
  int status = 0;
  std::size_t body_bytes = 0;
  std::string host;          // the Host field; empty when none
  double seconds = 0;        // from the request's start to its answer
};

// Common Log Format, then the Host header in quotes and the seconds taken:
//   127.0.0.1 - - [12/Dec/2026:14:20:06 +0000] "GET / HTTP/1.0" 200 125242 "slot-b.test" 0.041
// What the client sent is made printable; the quote is escaped where it would end a field.
std::string access_log_line(const AccessRecord& record);

}  // namespace miaohui
