#pragma once

// The few socket calls the loopback servers make, once for POSIX and once for Winsock; all
// the serving logic above them is shared (loopback_server.h).
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace miaohui::test {

// A socket of the platform: a file descriptor on POSIX, a SOCKET on Windows. INVALID_SOCKET
// is all ones, so -1 stands for "no socket" on both.
using SocketHandle = std::intptr_t;
constexpr SocketHandle no_socket = -1;

namespace socket_layer {

// A listening socket on 127.0.0.1 on a free port, which it stores in port; throws
// std::runtime_error when none can be made.
SocketHandle listen_on_loopback(std::uint16_t& port);
// The next connection of a listener that is readable; no_socket on failure.
SocketHandle accept_connection(SocketHandle listener);
// True when the socket has bytes, a waiting connection or an end to read within timeout.
bool wait_readable(SocketHandle socket, std::chrono::milliseconds timeout);
// One recv: the bytes read, 0 at the peer's close, below 0 on failure.
long receive(SocketHandle socket, char* buffer, std::size_t size);
// One send without SIGPIPE: the bytes sent, below 0 on failure.
long send_some(SocketHandle socket, const char* bytes, std::size_t size);
// Makes the coming close a TCP reset, once the peer has had the bytes sent so far.
void reset_on_close(SocketHandle socket);
void close_socket(SocketHandle socket);

}  // namespace socket_layer
}  // namespace miaohui::test
