// Every download ends: at its deadline whatever the server does, or at once when another
// thread cancels it, with the bytes that arrived so far.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/download_fixture.h"
#include "net/http_client_internal.h"

namespace miaohui::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

using DeadlineTest = DownloadTest;

std::string chunked_bytes(const std::string& content, std::size_t chunk_size) {
  std::string out;
  for (std::size_t at = 0; at < content.size(); at += chunk_size) {
    const std::string chunk = content.substr(at, chunk_size);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    out += size + chunk + "\r\n";
  }
  return out;  // no last chunk: the body never ends
}

// A server reply and the content whose prefix the download must return; with
// some_bytes, at least the first bytes sent before the slow part must be there.
struct SlowCase {
  std::string name;
  Reply reply;
  std::string content;
  bool some_bytes;
};

std::vector<SlowCase> slow_cases() {
  const std::string body = pattern(10000);
  const std::string head = response("HTTP/1.0 200 OK", {"Content-Length: 10000"}, "");
  const std::string bare_head = response("HTTP/1.0 200 OK", {}, "");
  const std::string chunked_head = response("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"}, "");
  const std::string chunks = chunked_bytes(body, 4);
  const auto trickle = Reply::End::trickle;
  const auto stall = Reply::End::stall;
  return {
      {"2 B/s within an announced body", {head + body, head.size() + 10, trickle, {}, milliseconds(500)}, body, true},
      {"2 B/s with no length", {bare_head + body, bare_head.size() + 10, trickle, {}, milliseconds(500)}, body, true},
      {"a chunked body that never ends", {chunked_head + chunks, chunked_head.size() + 60, trickle, {}, milliseconds(500)},
       body, true},
      {"the headers at 2 B/s", {head + body, 0, trickle, {}, milliseconds(500)}, "", false},
      {"silence within the body", {head + body, head.size() + 100, stall, seconds(60)}, body, true},
  };
}

void expect_prefix(const Bytes& got, const SlowCase& c) {
  const std::string text = text_of(got);
  EXPECT_EQ(text, c.content.substr(0, text.size())) << c.name << ": not the bytes as sent";
  if (c.some_bytes) {
    EXPECT_GE(text.size(), 10u) << c.name;
    EXPECT_LT(text.size(), c.content.size()) << c.name;
  } else {
    EXPECT_TRUE(text.empty()) << c.name;
  }
}

TEST_F(DeadlineTest, ProgramsDeadlineIsTwoMinutes) {
  EXPECT_EQ(DownloadLimits{}.deadline, seconds(120));
}

// The speed floor stays at its default (1 byte/s over 60 s), which a trickle of 2 bytes a
// second never falls under: only the deadline ends these downloads.
TEST_F(DeadlineTest, SlowServerIsCutOffAtTheDeadline) {
  DownloadLimits limits;
  limits.deadline = seconds(2);
  for (const SlowCase& c : slow_cases()) {
    TestServer server([&](const std::string&) { return c.reply; });
    const auto start = Clock::now();
    const Bytes got = http_download(server.url("/picture"), limits);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, milliseconds(1900)) << c.name;
    EXPECT_LT(took, seconds(12)) << c.name;
    expect_prefix(got, c);
  }
}

TEST_F(DeadlineTest, CancelFromAnotherThreadEndsTheDownloadWithinASecond) {
  for (const SlowCase& c : slow_cases()) {
    TestServer server([&](const std::string&) { return c.reply; });
    DownloadCancel cancel;
    Clock::time_point raised_at;
    std::thread canceller([&] {
      std::this_thread::sleep_for(milliseconds(1500));
      raised_at = Clock::now();
      cancel.raise();
    });
    const Bytes got = http_download(server.url("/picture"), {}, &cancel);
    const auto returned_at = Clock::now();
    canceller.join();
    EXPECT_LT(returned_at - raised_at, seconds(1)) << c.name;
    expect_prefix(got, c);
  }
}

#ifdef _WIN32
// WinINet runs asynchronously: a cancel closes the request handle with at most a call pending on
// it, never one under way, and returns at once; the handle goes when WinINet has ended that call
// and reported the handle closed, here once the server is gone. A download that ends by itself
// leaves no handle either. The servers of earlier tests are gone too, so every handle goes.
TEST_F(DeadlineTest, CancelledRequestHandleGoesOnceItsPendingCallHasEnded) {
  const auto handles_gone = [] {
    const auto give_up = Clock::now() + seconds(90);
    while (http_requests_open() != 0 && Clock::now() < give_up) std::this_thread::sleep_for(milliseconds(50));
    return http_requests_open() == 0;
  };
  ASSERT_TRUE(handles_gone()) << "left by earlier downloads";
  {
    TestServer server([](const std::string&) { return Reply{response_with_length("HTTP/1.0 200 OK", "whole")}; });
    EXPECT_EQ(text_of(http_download(server.url("/picture"))), "whole");
  }
  EXPECT_TRUE(handles_gone()) << "after a whole download";
  for (const SlowCase& c : slow_cases()) {
    {
      TestServer server([&](const std::string&) { return c.reply; });
      DownloadCancel cancel;
      std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(700));
        cancel.raise();
      });
      const auto start = Clock::now();
      const Bytes got = http_download(server.url("/picture"), {}, &cancel);
      canceller.join();
      EXPECT_LT(Clock::now() - start, milliseconds(1700)) << c.name;
      expect_prefix(got, c);
    }
    EXPECT_TRUE(handles_gone()) << c.name;
  }
}
#endif

TEST_F(DeadlineTest, RaisedCancelSendsNothing) {
  TestServer server([](const std::string&) { return Reply{response_with_length("HTTP/1.0 200 OK", "picture")}; });
  DownloadCancel cancel;
  cancel.raise();
  EXPECT_TRUE(http_download(server.url("/picture"), {}, &cancel).empty());
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(server.connections(), 0u);
  // Without a cancel the same server answers in full.
  EXPECT_EQ(text_of(http_download(server.url("/picture"))), "picture");
}

}  // namespace
}  // namespace miaohui::test
