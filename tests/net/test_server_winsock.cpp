// The loopback test server of test_server.h on Winsock, for the download tests of the Windows
// build. Socket handles are kept in the header's int fields: Winsock's handles are small values.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

#include "net/test_server.h"

namespace miaohui::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto request_idle_limit = std::chrono::milliseconds(1000);
constexpr std::size_t request_byte_limit = 1 << 16;
// Winsock cannot tell when the peer has taken the bytes sent; a loopback client reads them at
// once, so a pause this long lets a reset arrive after them.
constexpr auto reset_pause = std::chrono::milliseconds(300);

// WSAStartup once for the test program.
void start_winsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
}

SOCKET as_socket(int fd) { return static_cast<SOCKET>(fd); }

bool wait_readable(SOCKET fd, std::chrono::milliseconds timeout) {
  WSAPOLLFD entry{fd, POLLRDNORM, 0};
  return WSAPoll(&entry, 1, static_cast<INT>(timeout.count())) > 0;
}

std::string read_request(SOCKET client) {
  std::string request;
  char chunk[4096];
  while (request.size() < request_byte_limit && request.find("\r\n\r\n") == std::string::npos) {
    if (!wait_readable(client, request_idle_limit)) break;
    const int got = ::recv(client, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    request.append(chunk, static_cast<std::size_t>(got));
  }
  return request;
}

bool send_all(SOCKET client, std::string_view bytes) {
  while (!bytes.empty()) {
    const int part = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
    const int sent = ::send(client, bytes.data(), part, 0);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Silent for up to limit; returns early when the client closes its end or stop is set (a
// download that Wine's WinINet has given up on keeps its socket until its receive time-out).
void stall(SOCKET client, std::chrono::milliseconds limit, const std::atomic<bool>& stop) {
  const auto deadline = Clock::now() + limit;
  char chunk[256];
  while (Clock::now() < deadline && !stop) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (!wait_readable(client, std::min(left, std::chrono::milliseconds(50)))) continue;
    if (::recv(client, chunk, sizeof chunk, 0) <= 0) return;
  }
}

// Sends bytes one at a time, gap apart; returns when all are sent, the client has left or
// stop is set.
void trickle(SOCKET client, std::string_view bytes, std::chrono::milliseconds gap, const std::atomic<bool>& stop) {
  char chunk[256];
  for (const char byte : bytes) {
    const auto next = Clock::now() + gap;
    while (Clock::now() < next) {
      if (stop) return;
      if (wait_readable(client, std::chrono::milliseconds(20)) && ::recv(client, chunk, sizeof chunk, 0) <= 0) return;
    }
    if (!send_all(client, std::string_view(&byte, 1))) return;
  }
}

}  // namespace

int listen_on_loopback(std::uint16_t& port) {
  start_winsock();
  const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd == INVALID_SOCKET) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::closesocket(fd);
    throw std::runtime_error("bind/listen on 127.0.0.1 failed");
  }
  port = ntohs(address.sin_port);
  return static_cast<int>(fd);
}

std::string response(std::string_view status_line, const std::vector<std::string>& headers, std::string_view body) {
  std::string out(status_line);
  out += "\r\n";
  for (const std::string& header : headers) out += header + "\r\n";
  out += "\r\n";
  out += body;
  return out;
}

std::string response_with_length(std::string_view status_line, std::string_view body) {
  return response(status_line, {"Content-Length: " + std::to_string(body.size())}, body);
}

TestServer::TestServer(Script script) : script_(std::move(script)) {
  listener_ = listen_on_loopback(port_);
  thread_ = std::thread([this] { serve(); });
}

TestServer::~TestServer() {
  stopping_ = true;
  thread_.join();
  ::closesocket(as_socket(listener_));
}

std::string TestServer::url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

std::vector<std::string> TestServer::requests() const {
  std::scoped_lock guard(lock_);
  return requests_;
}

std::size_t TestServer::connections() const {
  std::scoped_lock guard(lock_);
  return requests_.size();
}

void TestServer::serve() {
  while (!stopping_) {
    if (!wait_readable(as_socket(listener_), std::chrono::milliseconds(50))) continue;
    const SOCKET client = ::accept(as_socket(listener_), nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    handle(static_cast<int>(client));
  }
}

void TestServer::handle(int fd) {
  const SOCKET client = as_socket(fd);
  const std::string request = read_request(client);
  {
    std::scoped_lock guard(lock_);
    requests_.push_back(request);
  }
  const Reply reply = script_(request);
  const std::string_view bytes = reply.bytes;
  const std::string_view first = bytes.substr(0, std::min(reply.send_first, bytes.size()));
  const bool sent = send_all(client, first);
  switch (reply.end) {
    case Reply::End::close:
      break;
    case Reply::End::reset: {
      std::this_thread::sleep_for(reset_pause);
      const linger abort_on_close{1, 0};
      ::setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort_on_close),
                   sizeof abort_on_close);
      break;
    }
    case Reply::End::stall:
      stall(client, reply.stall_for, stopping_);
      if (sent) send_all(client, bytes.substr(first.size()));
      break;
    case Reply::End::trickle:
      if (sent) trickle(client, bytes.substr(first.size()), reply.trickle_gap, stopping_);
      break;
  }
  ::closesocket(client);
}

std::uint16_t closed_port() {
  std::uint16_t port = 0;
  ::closesocket(as_socket(listen_on_loopback(port)));
  return port;
}

}  // namespace miaohui::test
