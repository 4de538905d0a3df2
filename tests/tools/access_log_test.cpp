/*
 * Checks the access log's two time formats and its line layout, including the escaping of fields
 * taken from the client.
 */
#include "access_log.h"

#include <gtest/gtest.h>

#include <string>

namespace miaohui {
namespace {

TEST(AccessLog, TimesAreWrittenInGmtWithEnglishNames) {
  // Each time is checked in both the log form and the HTTP date form; the cases include the epoch
  // and a leap day.
  const struct {
    std::time_t time;
    const char* log, *http;
  } cases[] = {
      {0, "01/Jan/1970:00:00:00 +0000", "Thu, 01 Jan 1970 00:00:00 GMT"},
      {784111777, "06/Nov/1994:08:49:37 +0000", "Sun, 06 Nov 1994 08:49:37 GMT"},
      {1797086406, "12/Dec/2026:14:40:06 +0000", "Sat, 12 Dec 2026 14:40:06 GMT"},
      {951782400, "29/Feb/2000:00:00:00 +0000", "Tue, 29 Feb 2000 00:00:00 GMT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(log_time(c.time), c.log);
    EXPECT_EQ(http_date(c.time), c.http);
  }
}

TEST(AccessLog, ALineIsCommonLogFormatWithTheHostAndTheSecondsAndNothingRawFromTheClient) {
  // The record's seconds are printed rounded to three places, so 0.0414 becomes 0.041 and 0.0005
  // becomes 0.001; a zero byte count prints as a dash.
  const struct {
    AccessRecord record;
    std::string line;
  } cases[] = {
      {{"127.0.0.1", 1797086406, "GET /jk/toutu.php?id=&name=abc HTTP/1.0", 200, 125242, "slot-b.test", 0.0414},
       R"(127.0.0.1 - - [12/Dec/2026:14:40:06 +0000] "GET /jk/toutu.php?id=&name=abc HTTP/1.0" 200 125242 "slot-b.test" 0.041)"},
      // No request line, no body, no Host: a dash each.
      {{"::1", 0, "", 408, 0, "", 10}, R"(::1 - - [01/Jan/1970:00:00:00 +0000] "-" 408 - "-" 10.000)"},
      // A quote, a backslash and control bytes cannot end a field or reach a terminal raw.
      {{"10.0.0.2", 0, "GET /\"x\\\x1b[2J HTTP/1.1", 404, 120, "h\"\n", 0.0005},
       R"(10.0.0.2 - - [01/Jan/1970:00:00:00 +0000] "GET /\x22x\x5C\x1B[2J HTTP/1.1" 404 120 "h\x22\x0A" 0.001)"},
  };
  for (const auto& c : cases) EXPECT_EQ(access_log_line(c.record), c.line);
  // Outside a field, printable escapes bytes such as 0x7F but keeps the quote; inside a line the
  // quote becomes \x22.
  EXPECT_EQ(printable("a\"b\x7f"), "a\"b\\x7F") << "the quote stays outside a field";
}

}  // namespace
}  // namespace miaohui
