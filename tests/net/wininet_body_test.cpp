// The body the WinINet download hands back: whole, cut by a drop, refused past the cap, or
// empty when the exchange fails before it. Where WinINet's reading differs from libcurl's
// (a Content-Length that is not a number), the case says so.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "net/http_download.h"
#include "support/loopback_server.h"

namespace miaohui::test {
namespace {

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A body of n bytes that runs through every byte value, so that a lost or moved byte shows.
std::string pattern(std::size_t n) {
  std::string body(n, '\0');
  for (std::size_t i = 0; i < n; ++i) body[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return body;
}

std::string chunked(const std::vector<std::string>& chunks, bool finished) {
  std::string out;
  for (const std::string& chunk : chunks) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    out += size + chunk + "\r\n";
  }
  if (finished) out += "0\r\n\r\n";
  return out;
}

struct BodyCase {
  std::string name;
  Reply reply;
  std::string expected;
};

void expect_bodies(const std::vector<BodyCase>& cases, const DownloadLimits& limits = {}) {
  for (const BodyCase& c : cases) {
    TestServer server([&](const std::string&) { return c.reply; });
    const Bytes body = http_download(server.url("/picture"), limits);
    EXPECT_EQ(body.size(), c.expected.size()) << c.name;
    EXPECT_TRUE(text_of(body) == c.expected) << c.name;
    EXPECT_EQ(server.connections(), 1u) << c.name;
  }
}

TEST(WininetBody, BodiesOfAnyStatusAreReturnedWhole) {
  const std::string small = pattern(5000);
  const std::string large = pattern(2000000);
  const std::string page = pattern(1234);
  const std::string unannounced = pattern(300000);
  expect_bodies({
      {"length 5000", {response_with_length("HTTP/1.0 200 OK", small)}, small},
      {"length 2000000", {response_with_length("HTTP/1.0 200 OK", large)}, large},
      {"no length, body to the close", {response("HTTP/1.0 200 OK", {}, unannounced)}, unannounced},
      {"length 0", {response("HTTP/1.0 200 OK", {"Content-Length: 0"}, "")}, ""},
      {"no length, empty body", {response("HTTP/1.0 200 OK", {}, "")}, ""},
      {"404 page", {response_with_length("HTTP/1.0 404 Not Found", page)}, page},
      {"500 page", {response_with_length("HTTP/1.0 500 Internal Server Error", "broken")}, "broken"},
      {"chunked", {response("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked", "Connection: close"},
                            chunked({small.substr(0, 17), small.substr(17, 4000), small.substr(4017)}, true))},
       small},
      // WinINet reads such a length as no length and takes the body to the close.
      {"length not a number", {response("HTTP/1.0 200 OK", {"Content-Length: abc"}, "body")}, "body"},
  });
}

TEST(WininetBody, DropWithinTheBodyKeepsTheBytesSoFar) {
  const std::string body = pattern(10000);
  const std::string head = response("HTTP/1.0 200 OK", {"Content-Length: 10000"}, "");
  const std::string bare_head = response("HTTP/1.0 200 OK", {}, "");
  expect_bodies({
      {"closed short of the length", {head + body, head.size() + 4000, Reply::End::close}, body.substr(0, 4000)},
      {"reset short of the length", {head + body, head.size() + 4000, Reply::End::reset}, body.substr(0, 4000)},
      {"reset with no length", {bare_head + body, bare_head.size() + 4000, Reply::End::reset}, body.substr(0, 4000)},
  });
}

TEST(WininetBody, FailureBeforeTheBodyGivesEmptyBytes) {
  const std::string whole = response_with_length("HTTP/1.0 200 OK", "never");
  expect_bodies({
      {"closed without an answer", {"", 0, Reply::End::close}, ""},
      {"reset without an answer", {"", 0, Reply::End::reset}, ""},
      {"closed within the headers", {whole, 20, Reply::End::close}, ""},
  });
  EXPECT_TRUE(http_download("http://127.0.0.1:" + std::to_string(closed_port()) + "/").empty());
  EXPECT_TRUE(http_download("http://no-such-host.invalid/").empty());
}

TEST(WininetBody, BodiesOverTheCapGiveEmptyBytes) {
  DownloadLimits limits;
  limits.max_body_bytes = 1000;
  const std::string fits = pattern(1000);
  const std::string over = pattern(1001);
  const std::string far_over = pattern(100000);
  expect_bodies(
      {
          {"announced at the cap", {response_with_length("HTTP/1.0 200 OK", fits)}, fits},
          {"unannounced at the cap", {response("HTTP/1.0 200 OK", {}, fits)}, fits},
          {"announced one over", {response_with_length("HTTP/1.0 200 OK", over)}, ""},
          {"unannounced one over", {response("HTTP/1.0 200 OK", {}, over)}, ""},
          // Wine's WinINet reads an HTTP/1.0 body to the close whatever its Content-Length says,
          // so the bytes past the length count against the cap too.
          {"announced short, sent long", {response("HTTP/1.0 200 OK", {"Content-Length: 10"}, far_over)}, ""},
          {"chunked far over", {response("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"}, chunked({far_over}, true))},
           ""},
      },
      limits);
}

// The receive time-out (60 s in the program, 1 s here) ends a body that stops coming.
TEST(WininetBody, StalledDownloadIsCutOff) {
  DownloadLimits limits;
  limits.stall_time = std::chrono::seconds(1);
  const std::string body = pattern(1000);
  const std::string head = response("HTTP/1.0 200 OK", {"Content-Length: 1000"}, "");
  // The server would send the rest after 20 s; a cut-off that works never sees it.
  const auto stall_for = std::chrono::seconds(20);
  expect_bodies(
      {
          {"stall within the body", {head + body, head.size() + 100, Reply::End::stall, stall_for}, body.substr(0, 100)},
          {"stall before the headers", {head + body, 0, Reply::End::stall, stall_for}, ""},
      },
      limits);
}

}  // namespace
}  // namespace miaohui::test
