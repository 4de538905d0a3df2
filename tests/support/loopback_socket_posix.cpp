// The socket layer of the loopback servers on POSIX sockets.
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "support/loopback_socket.h"

namespace miaohui::test::socket_layer {
namespace {

int fd_of(SocketHandle socket) { return static_cast<int>(socket); }

// How long a reset waits at most for the peer to acknowledge the bytes before it.
constexpr auto drain_limit = std::chrono::seconds(5);

}  // namespace

SocketHandle listen_on_loopback(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("bind/listen on 127.0.0.1 failed");
  }
  port = ntohs(address.sin_port);
  return fd;
}

SocketHandle accept_connection(SocketHandle listener) {
  const int fd = ::accept4(fd_of(listener), nullptr, nullptr, SOCK_CLOEXEC);
  return fd < 0 ? no_socket : fd;
}

bool wait_readable(SocketHandle socket, std::chrono::milliseconds timeout) {
  pollfd entry{fd_of(socket), POLLIN, 0};
  return ::poll(&entry, 1, static_cast<int>(timeout.count())) > 0;
}

long receive(SocketHandle socket, char* buffer, std::size_t size) {
  return static_cast<long>(::recv(fd_of(socket), buffer, size, MSG_DONTWAIT));
}

long send_some(SocketHandle socket, const char* bytes, std::size_t size) {
  return static_cast<long>(::send(fd_of(socket), bytes, size, MSG_NOSIGNAL));
}

// Waits until the kernel holds no unacknowledged byte, so that the reset cannot overtake them.
void reset_on_close(SocketHandle socket) {
  const auto deadline = std::chrono::steady_clock::now() + drain_limit;
  int unacknowledged = 0;
  while (::ioctl(fd_of(socket), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const linger abort_on_close{1, 0};
  ::setsockopt(fd_of(socket), SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
}

void close_socket(SocketHandle socket) { ::close(fd_of(socket)); }

}  // namespace miaohui::test::socket_layer
