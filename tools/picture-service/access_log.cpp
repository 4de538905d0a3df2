/*
 * Turns request details into access-log text. printable escapes client bytes, and http_date and
 * log_time render a time_t as UTC through gmtime_r, sharing the months table. access_log_line
 * joins an AccessRecord's fields into one line with them.
 */
#include "access_log.h"

#include <cstdio>

namespace miaohui {

namespace {

constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string printable(std::string_view text, bool escape_quote) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Escaping the backslash too means every \x in the output came from this branch: a tab gives
    // \x09 and a backslash gives \x5C.
    if (b < 0x20 || b == 0x7F || c == '\\' || (escape_quote && c == '"')) {
      char escaped[8];
      // The four characters of \xNN and the terminator fit the 8-byte buffer.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string http_date(std::time_t t) {
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string log_time(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%s/%04d:%02d:%02d:%02d +0000", tm.tm_mday, months[tm.tm_mon],
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string access_log_line(const AccessRecord& r) {
  char seconds[64];
  // The leading space separates the time from the host field; with three decimals, 0.0414 s prints
  // as 0.041.
  std::snprintf(seconds, sizeof seconds, " %.3f", r.seconds);
  return r.peer + " - - [" + log_time(r.time) + "] \"" +
         (r.request_line.empty() ? std::string("-") : printable(r.request_line, true)) + "\" " + std::to_string(r.status) +
         " " + (r.body_bytes == 0 ? std::string("-") : std::to_string(r.body_bytes)) + " \"" +
         (r.host.empty() ? std::string("-") : printable(r.host, true)) + "\"" + seconds;
}

}  // namespace miaohui
