// The stand-in picture service as a process: every kind's URL, the formats, errors, signals.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <future>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "request/picture_kind.h"
#include "request/request_url.h"
#include "tools/service_process.h"

namespace miaohui {
namespace {

using test::http_get;
using test::HttpAnswer;
using test::ServiceProcess;

// "http://host/target" split at the first "/" after the scheme.
struct Split {
  // Host is the text between the scheme and the first slash; target is the rest, starting with
  // that slash.
  std::string host, target;
};
Split split_url(const std::string& url) {
  const std::size_t slash = url.find('/', 7);
  return {url.substr(7, slash - 7), url.substr(slash)};
}

// The format each kind is served in, written out independently of the service.
const std::map<std::string, std::string> expected_types = {
    {"按钮1", "image/jpeg"},  {"按钮2", "image/jpeg"},  {"按钮3", "image/jpeg"},  {"按钮4", "image/jpeg"},
    {"按钮5", "image/gif"},   {"按钮6", "image/gif"},   {"按钮8", "image/gif"},   {"按钮9", "image/jpeg"},
    {"按钮10", "image/jpeg"}, {"按钮11", "image/jpeg"}, {"按钮12", "image/jpeg"}, {"按钮13", "image/jpeg"},
    {"按钮14", "image/png"},  {"按钮15", "image/jpeg"}, {"按钮16", "image/jpeg"},
};

// Puts a backslash before each ECMAScript regex metacharacter so the text matches literally, for
// example "?id=" becomes "\?id=". Other bytes, including UTF-8 and percent escapes, pass through
// unchanged.
std::string regex_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Passes the size explicitly so NUL bytes inside a picture body are kept; the pointer-only
// QByteArray constructor would stop at the first one.
QByteArray bytes_of(const std::string& body) { return QByteArray(body.data(), static_cast<qsizetype>(body.size())); }

// Checks the signature and decodes the body; a failure names what is wrong.
void expect_picture(const HttpAnswer& answer, const std::string& type) {
  // These fatal assertions return only from this helper, so the calling test keeps going and
  // reports the next kind as well.
  ASSERT_EQ(answer.status, 200);
  ASSERT_EQ(answer.content_type, type);
  const QByteArray body = bytes_of(answer.body);
  if (type == "image/jpeg") {
    // Each format is recognised by its leading signature bytes; any type other than JPEG or PNG is
    // checked as a GIF.
    EXPECT_TRUE(body.startsWith("\xFF\xD8\xFF"));
  } else if (type == "image/png") {
    EXPECT_TRUE(body.startsWith("\x89PNG\r\n\x1A\n"));
  } else {
    EXPECT_TRUE(body.startsWith("GIF89a"));
  }
  // Decoding goes through a QImageReader on a buffer, so that for a GIF the frame count and loop
  // count can be read from the same reader.
  QBuffer buffer;
  buffer.setData(body);
  QImageReader reader(&buffer);
  const QImage first = reader.read();
  ASSERT_FALSE(first.isNull()) << reader.errorString().toStdString();
  EXPECT_GE(first.width(), 400);
  EXPECT_GE(first.height(), 400);
  // For PNG, the top-left pixel and the middle of the right edge must be fully transparent and the
  // centre fully opaque.
  if (type == "image/png") {
    ASSERT_TRUE(first.hasAlphaChannel());
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0) << "the margin is transparent";
    EXPECT_EQ(qAlpha(first.pixel(first.width() - 1, first.height() / 2)), 0);
    EXPECT_EQ(qAlpha(first.pixel(first.width() / 2, first.height() / 2)), 255) << "the card is opaque";
  }
  if (type == "image/gif") {
    EXPECT_GE(reader.imageCount(), 6) << "several frames";
    EXPECT_EQ(reader.loopCount(), -1) << "loops for ever";
    // Starts at 1 because the first frame was read above. The loop reads until the reader has no
    // more frames or returns a null image. It sets changes once any frame differs from the one
    // before it.
    int frames = 1;
    QImage last = first;
    bool changes = false;
    while (reader.canRead()) {
      const QImage next = reader.read();
      if (next.isNull()) break;
      changes = changes || next != last;
      last = next;
      ++frames;
    }
    EXPECT_GE(frames, 6);
    EXPECT_TRUE(changes) << "the frames differ";
  }
}

// Fetches every kind's URL, built for the same name and index 2, and sends the URL's own host as
// the Host header. It then checks the format, the request record and the access log.
TEST(PictureService, EveryKindsUrlGetsAPictureOfItsFormatAndIsLoggedAndRecorded) {
  ServiceProcess service;
  ASSERT_TRUE(service.running());
  std::string record;
  for (const PictureKind& kind : picture_kinds()) {
    SCOPED_TRACE(std::string(kind.button));
    // SCOPED_TRACE makes each failure name the kind's button.
    const Split url = split_url(build_request_url(kind, "张三", 2));
    expect_picture(http_get(service.port(), url.host, url.target), expected_types.at(std::string(kind.button)));
    record += url.target + "\t" + url.host + "\n";
  }
  // The comparison is exact, so the record must hold one "target TAB host" line per request, in
  // the order sent, and nothing else.
  EXPECT_EQ(service.record(), record);
  EXPECT_EQ(service.stop(SIGTERM), 0);

  // One access-log line a request: Common Log Format, then the Host header and the seconds taken.
  const std::string log = service.standard_output();
  for (const PictureKind& kind : picture_kinds()) {
    const Split url = split_url(build_request_url(kind, "张三", 2));
    // Expects the loopback client, a UTC timestamp, an HTTP/1.0 request line, status 200 and a
    // non-zero size. After those come the quoted host and the seconds with three decimals. The
    // leading newline means each access line must follow another line of output.
    const std::regex line("\n127\\.0\\.0\\.1 - - \\[\\d\\d/[A-Z][a-z]{2}/\\d{4}:\\d\\d:\\d\\d:\\d\\d \\+0000\\] \"GET " +
                          regex_escape(url.target) + " HTTP/1\\.0\" 200 [1-9]\\d* \"" + regex_escape(url.host) +
                          "\" \\d+\\.\\d{3}\n");
    EXPECT_TRUE(std::regex_search(log, line)) << url.target;
  }
}

// For three buttons: a repeated request must return identical bytes, while changing only the name
// or only the index must return different bytes.
TEST(PictureService, ThePictureFollowsTheNameAndTheOptionAndNothingElse) {
  ServiceProcess service;
  ASSERT_TRUE(service.running());
  for (const char* button : {"按钮13", "按钮14", "按钮8"}) {
    SCOPED_TRACE(button);
    const PictureKind& kind = *find_picture_kind(button);
    // Builds the URL the program would send and returns only the body, so the checks below compare
    // raw bytes.
    auto get = [&](std::string_view name, int index) {
      const Split url = split_url(build_request_url(kind, name, index));
      return http_get(service.port(), url.host, url.target).body;
    };
    const std::string picture = get("张三", 2);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(get("张三", 2), picture) << "the same request, the same bytes";
    EXPECT_NE(get("李四", 2), picture) << "another name";
    EXPECT_NE(get("张三", 3), picture) << "another option";
  }
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

// The bytes of every URL in a list, fetched by several clients at once, each in its own order,
// round after round: on a service of several workers the pictures are drawn at the same time,
// on threads that drew other kinds before. Fails when two fetches of a URL differ.
std::map<std::string, std::string> fetch_all_at_once(int port, const std::vector<std::string>& targets, int clients,
                                                      int rounds) {
  std::vector<std::map<std::string, std::string>> seen(static_cast<std::size_t>(clients));
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < targets.size(); ++i) {
          // Client c steps through the list by 2c+1, starting at c+round, so the clients and
          // rounds all use different orders. With 5 targets, client 1 in round 0 visits 1, 4, 2,
          // 0, 3. A step that shares a factor with the list size visits only some targets in that
          // round.
          const std::string& target = targets[(i * static_cast<std::size_t>(2 * c + 1) + static_cast<std::size_t>(c + round)) % targets.size()];
          const HttpAnswer answer = http_get(port, "h", target);
          auto& kept = seen[static_cast<std::size_t>(c)];
          // A non-200 answer replaces the stored body with its status text. A body seen again that
          // differs from the first one seen is replaced by a marker, so the mismatch appears in
          // the result.
          if (answer.status != 200) {
            kept[target] = "status " + std::to_string(answer.status);
          } else if (auto [it, fresh] = kept.emplace(target, answer.body); !fresh && it->second != answer.body) {
            it->second = "changed between rounds";
          }
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  // Client 0 steps by one and so sees every target, which makes its map the complete baseline. A
  // target another client saw with different bytes is marked instead.
  std::map<std::string, std::string> bytes = seen.front();
  for (const auto& other : seen) {
    for (const auto& [target, body] : other) {
      if (bytes[target] != body) bytes[target] = "differs between clients";
    }
  }
  return bytes;
}

// Each kind gets two name and index pairs, and one extra target is added. All are fetched
// concurrently from a 4-worker process, then in reverse order from a 3-worker process. Every body
// must be a real picture and identical across the two processes.
TEST(PictureService, EveryKindGivesTheSameBytesOnEveryWorkerAndInEveryProcess) {
  std::vector<std::string> targets;
  for (const PictureKind& kind : picture_kinds()) {
    for (const auto& [name, index] : {std::pair{"张三丰", 2}, std::pair{"Li Si", 0}}) {
      const std::string url = build_request_url(kind, name, index);
      targets.push_back(url.substr(url.find('/', 7)));
    }
  }
  targets.push_back("/zb/fc/toutu.php?id=abc&name=a");  // an option that is kept with no still layer
  ServiceProcess first(0, {"--workers", "4"});
  ASSERT_TRUE(first.running());
  const auto bytes = fetch_all_at_once(first.port(), targets, 4, 2);
  EXPECT_EQ(first.stop(SIGTERM), 0);
  ServiceProcess second(0, {"--workers", "3"});
  ASSERT_TRUE(second.running());
  const auto again = fetch_all_at_once(second.port(), std::vector<std::string>(targets.rbegin(), targets.rend()), 3, 2);
  EXPECT_EQ(second.stop(SIGTERM), 0);
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    // Each target must appear exactly once in the merged map, which client 0's full pass
    // guarantees when nothing failed.
    ASSERT_EQ(bytes.count(target), 1u);
    // On failure the message shows the stored text, which is one of the markers rather than a
    // picture.
    EXPECT_GT(bytes.at(target).size(), 1000u) << bytes.at(target);
    // EXPECT_TRUE on == keeps gtest from printing two large binary bodies when they differ.
    EXPECT_TRUE(bytes.at(target) == again.at(target)) << "another process drew other bytes";
  }
}

// With the fault option set, names containing "boom" must answer 500 with an HTML page. A good
// request before and after each failure must return the same bytes, so a failed drawing leaves
// nothing behind that changes later pictures.
TEST(PictureService, AFailureWhileDrawingAnswers500AndTheServiceGoesOn) {
  ServiceProcess service(0, {"--test-fault", "boom", "--workers", "2"});
  ASSERT_TRUE(service.running());
  const std::string good = "/jk/toutu.php?id=&name=a";
  const std::string before = http_get(service.port(), "h", good).body;
  for (const char* target : {"/jk/toutu.php?id=&name=boom", "/paper/award/img.php?txt1=txt1-1&txt2=boom-memory",
                             "/bb/toutu.php?id=1&name=boom", "/zb/fc/toutu.php?id=2&name=boom-memory"}) {
    SCOPED_TRACE(target);
    const HttpAnswer answer = http_get(service.port(), "h", target);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.content_type, "text/html; charset=utf-8");
    EXPECT_EQ(http_get(service.port(), "h", good).body, before) << "and the next picture is the same";
  }
  EXPECT_EQ(service.stop(SIGTERM), 0);
  // The access log must carry the 500 status in its status field.
  EXPECT_NE(service.standard_output().find("\" 500 "), std::string::npos) << "logged";
}

// Malformed, empty, oversized and out-of-range names or options must still produce a valid picture
// of the kind's format rather than an error.
TEST(PictureService, AnyNameOrOptionStillGetsAPicture) {
  ServiceProcess service;
  ASSERT_TRUE(service.running());
  std::string long_name;
  // 200 copies of one three-byte escape.
  for (int i = 0; i < 200; ++i) long_name += "%E5%BC%A0";  // as long as the program sends
  const std::string targets[] = {
      "/jk/toutu.php?id=&name=",                       // empty name
      "/jk/toutu.php?id=&name=%FF%FE%C3",              // no UTF-8
      "/jk/toutu.php?id=&name=%0A%00%1B%5B2J",         // control bytes
      "/jk/toutu.php?id=&name=%zz%4%",                 // broken escapes
      "/jk/toutu.php?id=&name=%F0%9F%98%80%F0%9F%92%96",  // emoji
      "/jk/toutu.php?id=&name=" + long_name,           // 200 characters
      "/zb/fc/toutu.php?id=0&name=a",                  // no item selected
      "/zb/fc/toutu.php?id=99&name=a",                 // past the list
      "/zb/fc/toutu.php?id=99999999999999999999999&name=a",
      "/zb/ym/toutu.php?id=abc&name=a",                // no number
      "/zb/ly/toutu.php?id=&name=a",                   // no option at all
      "/paper/award/img.php?txt1=txt1--5&txt2=a",
  };
  for (const std::string& target : targets) {
    SCOPED_TRACE(target.substr(0, 80));
    const HttpAnswer answer = http_get(service.port(), "127.0.0.1", target);
    // The expected format follows the path prefix: "/paper/" gives PNG, "/zb/ly/" gives GIF, and
    // anything else gives JPEG.
    const auto kind = target.starts_with("/paper/") ? "image/png" : target.starts_with("/zb/ly/") ? "image/gif" : "image/jpeg";
    expect_picture(answer, kind);
  }
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

// Each unknown or incomplete target, including a known path in the wrong case or with missing
// query fields, gets a 404 HTML page under 1 KiB.
TEST(PictureService, OtherTargetsGetASmallNotFoundPage) {
  ServiceProcess service;
  ASSERT_TRUE(service.running());
  // "/" is the web page (web_page_test.py); names near the page's files are no files of it.
  for (const char* target : {"/index.html", "/page.css/", "/page.js.map", "/nothing", "/favicon.ico", "/jk/toutu.php", "/zb/fc/toutu.php?id=3",
                             "/JK/toutu.php?id=&name=a", "/%0A"}) {
    SCOPED_TRACE(target);
    const HttpAnswer answer = http_get(service.port(), "127.0.0.1", target);
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(answer.content_type, "text/html; charset=utf-8");
    EXPECT_NE(answer.body.find("<html>"), std::string::npos);
    EXPECT_LT(answer.body.size(), 1024u);
  }
  // Past the server's bound on a request line: refused with a page, not a picture.
  const HttpAnswer too_long = http_get(service.port(), "127.0.0.1", "/jk/toutu.php?id=&name=" + std::string(9000, 'a'));
  // 9000 characters of name exceed the request-line bound, so the answer is 414 and no picture is
  // drawn.
  EXPECT_EQ(too_long.status, 414);
  EXPECT_NE(too_long.body.find("<html>"), std::string::npos);
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

TEST(PictureService, TheDelayHoldsTheAnswerBackButTheRequestIsRecordedAtOnce) {
  using clock = std::chrono::steady_clock;
  // The answer is delayed by 1500 ms.
  ServiceProcess service(1500);
  ASSERT_TRUE(service.running());
  const auto start = clock::now();
  auto answer = std::async(std::launch::async, [&] { return http_get(service.port(), "h", "/jk/toutu.php?id=&name=a"); });
  // The record line comes before the answer: poll for it with a generous bound.
  while (service.record().empty() && clock::now() - start < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The record is checked while the answer is still being held back.
  EXPECT_EQ(service.record(), "/jk/toutu.php?id=&name=a\th\n");
  expect_picture(answer.get(), "image/jpeg");
  // Measured from before the request was sent, so the full delay must have passed.
  EXPECT_GE(clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

// SIGTERM and SIGINT must each end the service with exit status 0 and a "stopped" line in its
// output. A stop signal must also not wait for an answer that is still being delayed.
TEST(PictureService, StopSignalsEndItWithStatusZeroEvenWithAnAnswerPending) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    EXPECT_EQ(service.stop(signal_number), 0);
    EXPECT_NE(service.standard_output().find("picture-service: stopped\n"), std::string::npos);
  }
  // A request waiting out a ten-minute delay does not hold the stop back.
  ServiceProcess slow(600000);
  ASSERT_TRUE(slow.running());
  // Waiting for the record ensures the request is in progress when the stop signal arrives.
  auto pending = std::async(std::launch::async, [&] { return http_get(slow.port(), "h", "/jk/toutu.php?id=&name=a"); });
  while (slow.record().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(slow.stop(SIGTERM), 0);
  // Waits for the client thread to return after the service ends; its answer is not checked.
  pending.get();
}

// Each malformed argument list must exit with status 2 and print usage. A second service asked for
// a port already in use must exit with status 1 and report "cannot listen".
TEST(PictureService, BadCommandLinesAndABusyPortAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {"--port"}, {"--port", "70000"}, {"--port", "x"}, {"--port", "-1"}, {"--bogus", "1"}, {"--delay-ms", "-5"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_EQ(test::run_service(args, &error), 2) << args.front();
    EXPECT_NE(error.find("usage:"), std::string::npos);
  }
  ServiceProcess first;
  ASSERT_TRUE(first.running());
  std::string error;
  EXPECT_EQ(test::run_service({"--port", std::to_string(first.port())}, &error), 1);
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
  EXPECT_EQ(first.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace miaohui
