// The socket layer of the loopback servers on Winsock, for the tests of the Windows build.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "support/loopback_socket.h"

namespace miaohui::test::socket_layer {
namespace {

SOCKET socket_of(SocketHandle socket) { return static_cast<SOCKET>(socket); }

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

}  // namespace

SocketHandle listen_on_loopback(std::uint16_t& port) {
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
  return static_cast<SocketHandle>(fd);
}

SocketHandle accept_connection(SocketHandle listener) {
  const SOCKET fd = ::accept(socket_of(listener), nullptr, nullptr);
  return fd == INVALID_SOCKET ? no_socket : static_cast<SocketHandle>(fd);
}

bool wait_readable(SocketHandle socket, std::chrono::milliseconds timeout) {
  WSAPOLLFD entry{socket_of(socket), POLLRDNORM, 0};
  return WSAPoll(&entry, 1, static_cast<INT>(timeout.count())) > 0;
}

long receive(SocketHandle socket, char* buffer, std::size_t size) {
  return ::recv(socket_of(socket), buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
}

long send_some(SocketHandle socket, const char* bytes, std::size_t size) {
  return ::send(socket_of(socket), bytes, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
}

void reset_on_close(SocketHandle socket) {
  std::this_thread::sleep_for(reset_pause);
  const linger abort_on_close{1, 0};
  ::setsockopt(socket_of(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort_on_close),
               sizeof abort_on_close);
}

void close_socket(SocketHandle socket) { ::closesocket(socket_of(socket)); }

}  // namespace miaohui::test::socket_layer
