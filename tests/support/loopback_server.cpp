#include "support/loopback_server.h"

#include <stdlib.h>

#include <algorithm>

namespace miaohui::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// read_request gives up after 64 KiB even without the blank line that ends a head.
constexpr std::size_t request_byte_limit = 1 << 16;
// How often the accepting thread looks at the stop flag.
constexpr milliseconds accept_poll{50};

void set_environment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

void unset_environment(const char* name) {
#ifdef _WIN32
  // On Windows an empty value removes the variable, so unsetting uses the same call.
  _putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

}  // namespace

Connection::~Connection() { socket_layer::close_socket(socket_); }

// Reads until the blank line ending the head, the byte limit, an idle wait longer than idle_limit,
// or a close or error; it returns whatever arrived, which may be partial.
std::string Connection::read_request(milliseconds idle_limit) {
  std::string request;
  char chunk[4096];
  while (request.size() < request_byte_limit && request.find("\r\n\r\n") == std::string::npos) {
    if (!socket_layer::wait_readable(socket_, idle_limit)) break;
    const long got = socket_layer::receive(socket_, chunk, sizeof chunk);
    if (got <= 0) break;
    request.append(chunk, static_cast<std::size_t>(got));
  }
  return request;
}

// Loops because send_some may take only part of the bytes; false as soon as a send returns zero or
// less.
bool Connection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const long sent = socket_layer::send_some(socket_, bytes.data(), bytes.size());
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Waits up to `wait` for the client's close; bytes the client sends meanwhile are dropped.
bool Connection::client_left(milliseconds wait) {
  char chunk[256];
  // True only when something arrives within wait and the receive then returns zero or less,
  // meaning close or error.
  return socket_layer::wait_readable(socket_, wait) && socket_layer::receive(socket_, chunk, sizeof chunk) <= 0;
}

// Holds the connection for up to limit in slices of 50 ms or less; true only if the whole limit
// passed with no stop and no client close.
bool Connection::stall(milliseconds limit, const std::atomic<bool>& stop) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (stop) return false;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (client_left(std::min(left, milliseconds(50)))) return false;
  }
  return true;
}

// Sends one byte per gap, checking for stop or a client close every 20 ms while it waits; either
// of these, or a failed send, ends the trickle.
void Connection::trickle(std::string_view bytes, milliseconds gap, const std::atomic<bool>& stop) {
  for (const char byte : bytes) {
    const auto next = Clock::now() + gap;
    while (Clock::now() < next) {
      if (stop || client_left(milliseconds(20))) return;
    }
    if (!send(std::string_view(&byte, 1))) return;
  }
}

void Connection::reset() { socket_layer::reset_on_close(socket_); }

LoopbackListener::LoopbackListener(Handler handler) : handler_(std::move(handler)) {
  // listen_on_loopback fills port_ with the bound port; it runs before the thread starts, so serve
  // only ever sees a listening socket.
  listener_ = socket_layer::listen_on_loopback(port_);
  thread_ = std::thread([this] { serve(); });
}

LoopbackListener::~LoopbackListener() {
  // Set first so serve leaves its loop within one accept_poll; the join comes before the close, so
  // the thread never waits on a closed socket.
  stopping_ = true;
  thread_.join();
  socket_layer::close_socket(listener_);
}

std::string LoopbackListener::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LoopbackListener::url(std::string_view target) const { return origin() + std::string(target); }

void LoopbackListener::serve() {
  while (!stopping_) {
    if (!socket_layer::wait_readable(listener_, accept_poll)) continue;
    const SocketHandle client = socket_layer::accept_connection(listener_);
    if (client == no_socket) continue;
    // Handled on the listener thread, so connections are served one after another, each closed
    // when this iteration ends.
    Connection connection(client);
    handler_(connection);
  }
}

// For example, ("HTTP/1.1 200 OK", {"A: b"}, "x") gives "HTTP/1.1 200 OK\r\nA: b\r\n\r\nx".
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

TestServer::TestServer(Script script, milliseconds request_idle_limit)
    : script_(std::move(script)),
      request_idle_limit_(request_idle_limit),
      listener_([this](Connection& connection) { handle(connection); }) {}

std::vector<std::string> TestServer::requests() const {
  std::scoped_lock guard(lock_);
  return requests_;
}

// handle records every read, even an empty one, so this counts accepted connections.
std::size_t TestServer::connections() const {
  std::scoped_lock guard(lock_);
  return requests_.size();
}

void TestServer::handle(Connection& connection) {
  const std::string request = connection.read_request(request_idle_limit_);
  {
    std::scoped_lock guard(lock_);
    requests_.push_back(request);
  }
  // The script runs outside the lock.
  const Reply reply = script_(request);
  const std::string_view bytes = reply.bytes;
  // send_first is clamped to the reply's length: 10 on a 4-byte reply sends all 4 bytes and leaves
  // rest empty.
  const std::string_view first = bytes.substr(0, std::min(reply.send_first, bytes.size()));
  const bool sent = connection.send(first);
  const std::string_view rest = bytes.substr(first.size());
  switch (reply.end) {
    case Reply::End::close:
      break;
    case Reply::End::reset:
      connection.reset();
      break;
    case Reply::End::stall:
      // rest goes out only if the stall lasted its full time and the first part was sent.
      if (connection.stall(reply.stall_for, listener_.stopping()) && sent) connection.send(rest);
      break;
    case Reply::End::trickle:
      if (sent) connection.trickle(rest, reply.trickle_gap, listener_.stopping());
      break;
  }
}

// Binds a loopback port and closes it at once, returning a port number that nothing is listening
// on at that moment.
std::uint16_t closed_port() {
  std::uint16_t port = 0;
  socket_layer::close_socket(socket_layer::listen_on_loopback(port));
  return port;
}

// Both spellings of no_proxy are cleared, so no entry can exempt a host from the proxy at origin.
void proxy_downloads_through(const std::string& origin) {
  set_environment("http_proxy", origin.c_str());
  unset_environment("no_proxy");
  unset_environment("NO_PROXY");
}

void stop_proxying_downloads() { unset_environment("http_proxy"); }

}  // namespace miaohui::test
