/*
 * Checks read_request_head on whole, partial and malformed request heads and on the fields it
 * exposes, and checks etag_matches on If-None-Match values.
 */
#include "http_head.h"

#include <gtest/gtest.h>

#include <string>

namespace miaohui {
namespace {

using State = HeadResult::State;

TEST(HttpHead, RequestsAreReadOrRefusedWithTheirStatus) {
  // The bounds are tight so that short cases reach them: below, a 70-byte target is refused with
  // 414, and both a 190-byte field and a fifth field are refused with 431.
  const HeadLimits small{64, 200, 4};
  // The boundary case is "GET /" plus 50 bytes plus " HTTP/1.0", which is 64 bytes before its CR
  // and still incomplete. "GET /" plus 70 bytes is refused before its line ends. The NUL case
  // needs the length 26, or the string would stop at the NUL.
  const struct {
    std::string bytes;
    State state;
    int status;
  } cases[] = {
      {"GET /a HTTP/1.0\r\n\r\n", State::complete, 0},
      {"GET /a HTTP/1.1\r\nHost: h\r\n\r\n", State::complete, 0},
      {"GET /a HTTP/1.0\n\n", State::complete, 0},                        // bare line feeds
      {"\r\n\r\nGET /a HTTP/1.0\r\n\r\n", State::complete, 0},            // stray empty lines first
      {"GET /a HTTP/1.0\r\nHost: h\r\n", State::incomplete, 0},
      {"GET /a HT", State::incomplete, 0},
      {"", State::incomplete, 0},
      {"GET /" + std::string(70, 'a') + " HTTP/1.0\r\n\r\n", State::refused, 414},
      {"GET /" + std::string(70, 'a'), State::refused, 414},             // still coming, already too long
      {"GET /" + std::string(50, 'a') + " HTTP/1.0\r", State::incomplete, 0},  // at the bound, its CR come
      {"GET / HTTP/1.0\r\nX: " + std::string(190, 'a') + "\r\n\r\n", State::refused, 431},
      {"GET / HTTP/1.0\r\nX: " + std::string(190, 'a'), State::refused, 431},
      {"GET / HTTP/1.0\r\na: 1\r\nb: 1\r\nc: 1\r\nd: 1\r\ne: 1\r\n\r\n", State::refused, 431},
      {"GET / HTTP/1.1\r\n\r\n", State::refused, 400},                    // HTTP/1.1 without Host
      {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", State::refused, 400},
      {"GET  / HTTP/1.0\r\n\r\n", State::refused, 400},
      {"GET /a b HTTP/1.0\r\n\r\n", State::refused, 400},
      {"GET /\x01 HTTP/1.0\r\n\r\n", State::refused, 400},
      {"GET a HTTP/1.0\r\n\r\n", State::refused, 400},                  // no path
      {"GET http://h/a HTTP/1.0\r\n\r\n", State::refused, 400},
      {"OPTIONS * HTTP/1.0\r\n\r\n", State::refused, 400},
      {"G(T / HTTP/1.0\r\n\r\n", State::refused, 400},
      {"GET / FTP/1.0\r\n\r\n", State::refused, 400},
      {"GET / HTTP/2.0\r\n\r\n", State::refused, 505},
      {"GET / HTTP/1.0\r\nNo colon\r\n\r\n", State::refused, 400},
      {"GET / HTTP/1.0\r\nBad name: 1\r\n\r\n", State::refused, 400},
      {"GET / HTTP/1.0\r\nX: 1\r\n folded\r\n\r\n", State::refused, 400},
      {"GET / HTTP/1.0\r\nContent-Length: -1\r\n\r\n", State::refused, 400},
      {"GET / HTTP/1.0\r\nX: a\rb\r\n\r\n", State::refused, 400},      // a CR not before LF
      {"GET / HTTP/1.0\r\nX: a\r\r\n\r\n", State::refused, 400},
      {std::string("GET / HTTP/1.0\r\nX: a\0b\r\n\r\n", 26), State::refused, 400},
      {std::string(300, '\n'), State::refused, 400},                     // empty lines without end
  };
  for (const auto& c : cases) {
    // Only the first 60 bytes go into the trace, since some cases run to hundreds.
    SCOPED_TRACE(c.bytes.substr(0, 60));
    // A refusal comes as soon as the bytes prove it, even before the head ends; incomplete results
    // carry status 0.
    const HeadResult result = read_request_head(c.bytes, small);
    EXPECT_EQ(result.state, c.state);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(HttpHead, TheFieldsTheServiceUsesAreRead) {
  // The Host name matches in any case and its value loses its outer spaces, the two If-None-Match
  // fields are joined with ", ", and the trailing "GET /next" lies outside the head.
  const std::string bytes =
      "HEAD /x?y=%20 HTTP/1.0\r\nhOsT:  pics.test:81 \r\nConnection: Keep-Alive\r\nIf-None-Match: \"a\"\r\n"
      "If-None-Match: W/\"b\"\r\nContent-Length: 0\r\n\r\nGET /next";
  const HeadResult result = read_request_head(bytes);
  ASSERT_EQ(result.state, State::complete);
  const RequestHead& head = result.head;
  EXPECT_EQ(head.method, "HEAD");
  EXPECT_EQ(head.target, "/x?y=%20");
  EXPECT_EQ(head.version, "HTTP/1.0");
  EXPECT_EQ(head.host, "pics.test:81");
  EXPECT_EQ(head.if_none_match, "\"a\", W/\"b\"");
  EXPECT_TRUE(head.keep_alive);
  EXPECT_FALSE(head.has_body);
  // head.size counts the bytes up to and including the empty line, so a pipelined request follows
  // it.
  EXPECT_EQ(bytes.substr(head.size), "GET /next");

  // HTTP/1.0 closes unless Keep-Alive is asked for, and 1.1 keeps alive unless Connection lists
  // close. A Content-Length above 0 or chunked coding means a body.
  const struct {
    std::string fields;
    bool keep_alive, has_body;
  } cases[] = {
      {"GET / HTTP/1.0\r\n\r\n", false, false},
      {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", true, false},
      {"GET / HTTP/1.1\r\nHost: h\r\nConnection: TE, close\r\n\r\n", false, false},
      {"GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\n", true, true},
      {"GET / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const HeadResult r = read_request_head(c.fields);
    ASSERT_EQ(r.state, State::complete);
    EXPECT_EQ(r.head.keep_alive, c.keep_alive);
    EXPECT_EQ(r.head.has_body, c.has_body);
  }
}

TEST(HttpHead, IfNoneMatchComparesTagsWeakly) {
  const struct {
    std::string header;
    bool matches;
  } cases[] = {
      {"\"abc\"", true},  {"W/\"abc\"", true},        {"\"x\", \"abc\"", true}, {"*", true},
      {"\"abcd\"", false}, {"", false},              {"abc", false},          {"\"ab\", ,\"c\"", false},
  };
  // Against "\"abc\"", a W/ prefix is ignored and any list member or * matches. An unquoted tag or
  // a longer tag does not, and an empty list member makes the whole value fail.
  for (const auto& c : cases) EXPECT_EQ(etag_matches(c.header, "\"abc\""), c.matches) << c.header;
}

}  // namespace
}  // namespace miaohui
