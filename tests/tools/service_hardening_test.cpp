// The picture service against clients that send too much, too slowly, the wrong thing, or ask
// again for what they have: limits, methods, caching headers, health, keep-alive, slow clients.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "request/picture_kind.h"
#include "request/request_url.h"
#include "tools/service_process.h"

namespace miaohui {
namespace {

using namespace std::chrono_literals;
using test::http_raw;
using test::HttpAnswer;
using test::ServiceProcess;

// A target known to give a JPEG, used as the control request throughout.
const std::string picture_target = "/zb/fc/toutu.php?id=3&name=%E5%BC%A0%E4%B8%89";

// Builds an HTTP/1.0 request with Host "t", then any extra header lines (each ending in CRLF),
// then the blank line. For example, get("/healthz") gives "GET /healthz HTTP/1.0\r\nHost:
// t\r\n\r\n".
std::string get(std::string_view target, std::string_view fields = "") {
  return "GET " + std::string(target) + " HTTP/1.0\r\nHost: t\r\n" + std::string(fields) + "\r\n";
}

// Each bad request must get its own status and a short HTML page containing "No picture here.".
// Whether the connection closes depends on the request; a 405 must also name the allowed methods.
TEST(ServiceLimits, BadRequestsGetTheirStatusAShortPageAndTheEndOfTheLine) {
  ServiceProcess service;
  ASSERT_TRUE(service.running());
  std::string many_fields;
  // 150 short fields exceed the field-count bound even though the header stays small in bytes.
  for (int i = 0; i < 150; ++i) many_fields += "X-" + std::to_string(i) + ": 1\r\n";
  const struct {
    std::string name, request;
    int status;
    bool closes;
  } cases[] = {
      {"long request line", get("/jk/toutu.php?id=&name=" + std::string(9000, 'a')), 414, true},
      {"huge header", get("/healthz", "X-Big: " + std::string(20000, 'a') + "\r\n"), 431, true},
      {"many fields", get("/healthz", many_fields), 431, true},
      {"no version", "GET /healthz\r\n\r\n", 400, true},
      {"HTTP/1.1 without Host", "GET /healthz HTTP/1.1\r\n\r\n", 400, true},
      {"HTTP/2", "GET /healthz HTTP/2.0\r\n\r\n", 505, true},
      {"POST", "POST " + picture_target + " HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc", 405, true},
      {"PUT", "PUT /healthz HTTP/1.1\r\nHost: t\r\n\r\n", 405, true},
      {"DELETE", "DELETE / HTTP/1.1\r\nHost: t\r\n\r\n", 405, true},
      {"unknown path", get("/etc/passwd"), 404, true},
      {"leaving with ..", get("/../../../etc/passwd"), 404, true},
      {"leaving with .. behind a kind", get("/jk/../../etc/passwd"), 404, true},
      {"escaped ..", get("/%2e%2e/%2e%2e/etc/passwd"), 404, true},
      {"unknown path kept alive", "GET /nothing HTTP/1.1\r\nHost: t\r\n\r\n", 404, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = http_raw(service.port(), c.request);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.content_type, "text/html; charset=utf-8");
    EXPECT_NE(answer.body.find("No picture here."), std::string::npos);
    EXPECT_LT(answer.body.size(), 1024u);
    // Only the HTTP/1.1 404 with a Host header keeps the connection open. The HTTP/1.0 404s close
    // it, and so does every malformed or refused request.
    EXPECT_EQ(answer.closed, c.closes);
    if (c.status == 405) {
      EXPECT_EQ(answer.header("Allow"), "GET, HEAD");
    }
  }
  // Whatever came before, the service still draws.
  EXPECT_EQ(http_raw(service.port(), get(picture_target)).content_type, "image/jpeg");
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

// Every kind's picture must carry Cache-Control and a strong ETag, and a second process must give
// the same tag for the same URL. If-None-Match must answer 304 for a matching tag, and HEAD must
// mirror GET without its body.
TEST(ServiceCaching, AnswersCarryAStrongTagThatAnotherProcessGivesTooAndThatGets304) {
  ServiceProcess first, second;
  ASSERT_TRUE(first.running());
  ASSERT_TRUE(second.running());
  // Each process draws the kinds in another order: what one drew before must not change the
  // bytes of the next (the tag of the same URL is the same everywhere behind a load balancer).
  std::vector<std::string> targets;
  for (const PictureKind& kind : picture_kinds()) {
    const std::string url = build_request_url(kind, "张三丰", 2);
    targets.push_back(url.substr(url.find('/', 7)));
  }
  std::vector<std::string> tags;
  for (const std::string& target : targets) {
    const HttpAnswer answer = http_raw(first.port(), get(target));
    ASSERT_EQ(answer.status, 200) << target;
    EXPECT_EQ(answer.header("Cache-Control"), "public, max-age=86400");
    const std::string tag = answer.header("ETag");
    // A strong tag is quoted, not empty, and, because its first character is the quote, has no
    // "W/" prefix.
    EXPECT_TRUE(tag.size() > 2 && tag.front() == '"' && tag.back() == '"') << tag;
    tags.push_back(tag);
  }
  // Counts down from size-1 to 0, so the second process draws the kinds in reverse order; the i--
  // > 0 form also handles an empty list.
  for (std::size_t i = targets.size(); i-- > 0;) {
    EXPECT_EQ(http_raw(second.port(), get(targets[i])).header("ETag"), tags[i]) << targets[i];
  }

  const std::string& tag = tags.front();
  const struct {
    std::string if_none_match;
    int status;
  } cases[] = {
      {tag, 304}, {"W/" + tag, 304}, {"\"other\", " + tag, 304}, {"*", 304}, {"\"other\"", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.if_none_match);
    const HttpAnswer answer = http_raw(first.port(), get(targets.front(), "If-None-Match: " + c.if_none_match + "\r\n"),
                                       c.status == 304);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.header("ETag"), tag);
    if (c.status == 304) {
      // A 304 is expected to have no body and no Content-Length header.
      EXPECT_EQ(answer.body, "");
      EXPECT_EQ(answer.header("Content-Length"), "");
    }
  }

  // HEAD: the answer to GET without its body.
  const HttpAnswer full = http_raw(first.port(), get(targets.front()));
  // An HTTP/1.0 HEAD with no Host header is accepted.
  const HttpAnswer head = http_raw(first.port(), "HEAD " + targets.front() + " HTTP/1.0\r\n\r\n", true);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  // HEAD's Content-Length must equal the size of the GET body, even though no body is sent.
  EXPECT_EQ(head.header("Content-Length"), std::to_string(full.body.size()));
  EXPECT_EQ(head.header("ETag"), tag);
  EXPECT_EQ(head.content_type, "image/jpeg");
  EXPECT_EQ(first.stop(SIGTERM), 0);
  EXPECT_EQ(second.stop(SIGTERM), 0);
}

// Both GET and HEAD on /healthz answer 200 with no-store; only GET carries the "ok" line.
TEST(ServiceHealth, HealthzAnswersOkAndIsNeverCached) {
  ServiceProcess service;
  ASSERT_TRUE(service.running());
  for (const char* method : {"GET", "HEAD"}) {
    const HttpAnswer answer = http_raw(service.port(), std::string(method) + " /healthz HTTP/1.0\r\n\r\n",
                                       std::string(method) == "HEAD");
    EXPECT_EQ(answer.status, 200) << method;
    EXPECT_EQ(answer.header("Cache-Control"), "no-store");
    EXPECT_EQ(answer.body, std::string(method) == "GET" ? "ok\n" : "");
  }
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

// A port that was free a moment ago.
int free_port() {
  // Binding to port 0 on loopback lets the kernel choose a port, which getsockname then reads. The
  // socket is closed before returning, so another process could take the port before the service
  // binds it.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// An explicit address:port is honoured and announced on the first output line. Each malformed
// --listen value (no port, empty port, port over 65535, a host name, IPv6 forms, a short address
// or no address) exits with status 2.
TEST(ServiceListen, ListenTakesAnAddressAndPortAndBadOnesAreRefused) {
  const int port = free_port();
  ServiceProcess service(0, {"--listen", "127.0.0.1:" + std::to_string(port)});
  ASSERT_TRUE(service.running());
  EXPECT_EQ(service.port(), port);
  EXPECT_TRUE(service.standard_output().starts_with("picture-service: listening on 127.0.0.1:" + std::to_string(port) + "\n"));
  EXPECT_EQ(http_raw(port, get("/healthz")).status, 200);
  EXPECT_EQ(service.stop(SIGTERM), 0);

  for (const char* listen : {"127.0.0.1", "127.0.0.1:", "127.0.0.1:70000", "localhost:80", "::1:80", "[127.0.0.1]:80",
                             "1.2.3:80", ":80"}) {
    std::string error;
    EXPECT_EQ(test::run_service({"--listen", listen}, &error), 2) << listen;
    EXPECT_NE(error.find("usage:"), std::string::npos);
  }
}

// Three requests sent in one write must be answered in order on the same connection: 200, then
// 404, then the HEAD's 200. The connection must then close because the third request asked for it.
TEST(ServiceConnections, OneLineCarriesSeveralRequestsAndPipelinedOnesAreAnsweredInOrder) {
  ServiceProcess service;
  ASSERT_TRUE(service.running());
  const std::string request = "GET /healthz HTTP/1.1\r\nHost: t\r\n\r\nGET /nothing HTTP/1.1\r\nHost: t\r\n\r\n"
                              "HEAD " + picture_target + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
  const int fd = test::connect_to(service.port());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::string received;
  char buffer[4096];
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // The 100 ms poll lets the loop recheck the deadline while no data arrives.
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;  // closed after the third, as asked
    received.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  // c is the next "200 OK" after a, so it is the HEAD's status line rather than the first one
  // found again.
  const std::size_t a = received.find("HTTP/1.1 200 OK"), b = received.find("HTTP/1.1 404 "),
                    c = received.find("HTTP/1.1 200 OK", a + 1);
  ASSERT_NE(c, std::string::npos) << received.substr(0, 400);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_NE(received.find("Content-Type: image/jpeg", c), std::string::npos);
  // The received data must end at the HEAD's blank line, proving no body followed.
  EXPECT_TRUE(received.ends_with("\r\n\r\n")) << "HEAD: no body";
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

// Connections that trickle a request slowly, or send nothing, neither get a picture drawn nor
// keep others out: past the table's bound the longest-waiting one goes, and each is cut off at
// the time-out (408 once part of a request came).
TEST(ServiceConnections, SlowAndIdleClientsAreBoundedAndOthersStillGetAnswers) {
  // Limits the table to 16 connections with a 1500 ms time-out. The test then opens 40
  // connections, half of which send only part of a request line.
  ServiceProcess service(0, {"--max-connections", "16", "--timeout-ms", "1500"});
  ASSERT_TRUE(service.running());
  std::vector<int> slow;
  for (int i = 0; i < 40; ++i) {
    const int fd = test::connect_to(service.port());
    ASSERT_GE(fd, 0);
    if (i % 2 == 0) send(fd, "GET /hea", 8, MSG_NOSIGNAL);  // half of them start a request
    slow.push_back(fd);
  }
  const auto start = std::chrono::steady_clock::now();
  // The control request must still get a JPEG within 20 s, although far more connections than the
  // bound were opened before it.
  const HttpAnswer answer = http_raw(service.port(), get(picture_target));
  EXPECT_EQ(answer.content_type, "image/jpeg");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);

  // Every slow connection ends within a generous bound: evicted, or past its time-out.
  int ended = 0, timed_out = 0;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Reads each connection until the server closes it or the shared 30 s deadline passes.
  for (int fd : slow) {
    std::string received;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[1024];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        ++ended;
        break;
      }
      received.append(buffer, static_cast<std::size_t>(n));
    }
    // Only a connection that sent part of a request and timed out while still in the table gets a
    // 408; evicted and idle ones just close.
    if (received.starts_with("HTTP/1.1 408 ")) ++timed_out;
    close(fd);
  }
  // All 40 connections must have been closed by the server.
  EXPECT_EQ(ended, 40);
  EXPECT_GT(timed_out, 0) << "the started requests still in the table hear 408";
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace miaohui
