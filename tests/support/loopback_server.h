#pragma once

// Loopback HTTP servers for the tests and the benchmarks: each listens on 127.0.0.1 on a free
// port and serves one connection at a time on a thread of its own.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/loopback_socket.h"

namespace miaohui::test {

// One accepted connection, closed by the destructor.
class Connection {
 public:
  explicit Connection(SocketHandle socket) : socket_(socket) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  SocketHandle socket() const { return socket_; }

  // Reads one request: up to the empty line after the headers, the client's close, 64 KiB, or
  // idle_limit without new bytes (a TLS hello never ends in an empty line).
  std::string read_request(std::chrono::milliseconds idle_limit);
  // Sends all of bytes; false when the client is gone.
  bool send(std::string_view bytes);
  // Stays silent for up to limit; returns false early when the client closes its end or stop
  // is set, true when the whole time passed.
  bool stall(std::chrono::milliseconds limit, const std::atomic<bool>& stop);
  // Sends bytes one at a time, gap apart, until all are sent, the client has left or stop is set.
  void trickle(std::string_view bytes, std::chrono::milliseconds gap, const std::atomic<bool>& stop);
  // Ends the connection with a TCP reset once the client has taken the bytes sent.
  void reset();

 private:
  bool client_left(std::chrono::milliseconds wait);

  SocketHandle socket_;
};

// The listening half: 127.0.0.1 on a free port, a thread that accepts connections one at a
// time and hands each to the handler. The destructor stops the thread (a handler sees
// stopping() turn true) and closes the socket.
class LoopbackListener {
 public:
  using Handler = std::function<void(Connection&)>;

  explicit LoopbackListener(Handler handler);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::uint16_t port() const { return port_; }
  std::string origin() const;                 // http://127.0.0.1:<port>
  std::string url(std::string_view target) const;  // origin() followed by target
  const std::atomic<bool>& stopping() const { return stopping_; }

 private:
  void serve();

  Handler handler_;
  SocketHandle listener_ = no_socket;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// What the server sends on one connection once it has read the request.
struct Reply {
  enum class End {
    close,  // close the connection normally
    reset,  // close with a TCP reset once the client has taken the bytes sent
    stall,  // keep the connection open and silent for stall_for (or until the client leaves), then send the rest
    trickle,  // send the rest one byte every trickle_gap until the client leaves
  };
  std::string bytes;  // status line, headers and body exactly as they go out
  std::size_t send_first = std::string::npos;  // how many of bytes go out before the end
  End end = End::close;
  std::chrono::milliseconds stall_for{0};
  std::chrono::milliseconds trickle_gap{500};
};

// The status line ("HTTP/1.0 200 OK"), the headers, an empty line and the body.
std::string response(std::string_view status_line, const std::vector<std::string>& headers, std::string_view body);
// A response with Content-Length set to the body's length.
std::string response_with_length(std::string_view status_line, std::string_view body);

// A scripted HTTP server: records the raw bytes of each request and answers from the script.
class TestServer {
 public:
  using Script = std::function<Reply(const std::string& request)>;

  // request_idle_limit: how long a request may pause before it is taken as it is.
  explicit TestServer(Script script, std::chrono::milliseconds request_idle_limit = std::chrono::seconds(1));
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::uint16_t port() const { return listener_.port(); }
  std::string origin() const { return listener_.origin(); }
  std::string url(std::string_view target) const { return listener_.url(target); }

  std::vector<std::string> requests() const;  // raw request bytes, one entry a connection
  std::size_t connections() const;

 private:
  void handle(Connection& connection);

  Script script_;
  std::chrono::milliseconds request_idle_limit_;
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
  LoopbackListener listener_;  // last: its thread stops before the members above go
};

// A port on 127.0.0.1 where nothing listens.
std::uint16_t closed_port();

// The downloads of this process (libcurl's http_proxy) go through the server at origin as their
// HTTP proxy, whatever no_proxy the machine names, until stop_proxying_downloads().
void proxy_downloads_through(const std::string& origin);
void stop_proxying_downloads();

}  // namespace miaohui::test
