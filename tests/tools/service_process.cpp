/*
 * Starts the picture-service binary as a child whose stdout and stderr go to files in a temporary
 * folder, and gives tests a few HTTP client helpers for it. ServiceProcess asks for port 0 and
 * reads the port the service actually took from its first stdout line. stop sends a signal and
 * reaps the child, and the destructor kills whatever is still held. http_raw makes one loopback
 * connection, sends the bytes as given, reads a single answer, and then probes whether the server
 * closes the connection.
 */
#include "service_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/http_fields.h"
#include "support/process.h"

namespace miaohui::test {

namespace {

using namespace std::chrono_literals;
// One limit shared by startup, stop, run_service and each HTTP exchange.
constexpr auto patience = 30s;

// Starts the service with stdout and stderr going to files in folder; -1 when it cannot start.
pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& folder) {
  std::vector<std::string> all{PICTURE_SERVICE_PATH};
  all.insert(all.end(), args.begin(), args.end());
  SpawnOptions options;
  options.output = folder / "stdout";
  options.errors = folder / "stderr";
  return spawn_process(all, options);
}

// Waits for the child to end; its exit status, or -1 (signal, or still running at the deadline).
int wait_for_end(pid_t pid, std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so the loop polls every 10 ms.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    // -2 keeps a timeout apart from a death by signal, so that callers know the pid is still alive
    // and must be killed.
    if (std::chrono::steady_clock::now() > deadline) return -2;
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An answer is complete once its Content-Length bytes are in (the server may keep the line open).
bool complete(const std::string& received) {
  const std::size_t head_end = received.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  const std::string length = header_value(received.substr(0, head_end), "content-length");
  // Example: the head ends at index 40 and Content-Length is 5, so 49 received bytes give 49-40-4
  // = 5 and the answer is complete. With no Content-Length it never counts as complete, and
  // reading goes on until the connection closes or the deadline passes.
  return !length.empty() && received.size() - head_end - 4 >= std::stoull(length);
}

}  // namespace

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that is missing or unreadable gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ServiceProcess::ServiceProcess(long delay_ms, std::vector<std::string> extra) {
  // If the folder could not be made, pid_ stays -1 and port_ stays 0, so running() is false.
  if (folder_.path().empty()) return;
  std::vector<std::string> args{"--delay-ms", std::to_string(delay_ms), "--record",
                                (folder_.path() / "record").string()};
  // Port 0 lets the system pick a free port; the real port is then read back from stdout.
  if (std::find(extra.begin(), extra.end(), "--listen") == extra.end()) args.insert(args.end(), {"--port", "0"});
  args.insert(args.end(), extra.begin(), extra.end());
  pid_ = spawn(args, folder_.path());
  if (pid_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string out = standard_output();
    const std::size_t end = out.find('\n');
    // The check waits for a whole first line, so that a half-written number is never parsed.
    if (end != std::string::npos && out.starts_with("picture-service: listening on ")) {
      // The port is the number after the last colon before the newline, so "[::1]:80" yields 80.
      port_ = std::atoi(out.c_str() + out.rfind(':', end) + 1);
      return;
    }
    // A child that has already ended is reaped here, and pid_ is cleared so the destructor never
    // signals that pid.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(10ms);
  }
}

ServiceProcess::~ServiceProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string ServiceProcess::standard_output() const { return read_text(folder_.path() / "stdout"); }

std::string ServiceProcess::record() const { return read_text(folder_.path() / "record"); }

int ServiceProcess::stop(int signal_number) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal_number);
  const int status = wait_for_end(pid_, patience);
  // On a timeout the pid is kept, so the destructor still kills the process; port_ becomes 0
  // either way, which makes running() false.
  if (status != -2) pid_ = -1;
  port_ = 0;
  return status < 0 ? -1 : status;
}

int run_service(const std::vector<std::string>& args, std::string* error_output) {
  const TempFolder temp;
  const std::filesystem::path& folder = temp.path();
  const pid_t pid = spawn(args, folder);
  if (pid < 0) return -1;
  int status = wait_for_end(pid, patience);
  // Ran past the limit: it is killed, reaped and reported as -1.
  if (status == -2) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    status = -1;
  }
  // The stderr file is read while temp is still in scope.
  if (error_output) *error_output = read_text(folder / "stderr");
  return status;
}

int connect_to(int port) {
  // SOCK_CLOEXEC keeps this socket out of any child that is spawned later. Only IPv4 loopback is
  // dialled.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

HttpAnswer http_raw(int port, std::string_view request, bool no_body) {
  HttpAnswer answer;
  const int fd = connect_to(port);
  if (fd < 0) return answer;
  std::string received;
  // MSG_NOSIGNAL stops a server that has already closed from raising SIGPIPE in the test process.
  // A short send skips the read loop.
  bool sent = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  const auto deadline = std::chrono::steady_clock::now() + patience;
  char buffer[16384];
  auto done = [&] { return no_body ? received.find("\r\n\r\n") != std::string::npos : complete(received); };
  while (sent && std::chrono::steady_clock::now() < deadline && !done()) {
    pollfd p{fd, POLLIN, 0};
    // The 100 ms poll lets the deadline be checked again even when no data arrives.
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    // 0 means the peer closed the connection and a negative value means an error; both count as
    // closed.
    if (n <= 0) {
      answer.closed = true;
      break;
    }
    received.append(buffer, static_cast<std::size_t>(n));
  }
  // Whether the server ends the line after this answer: its end comes soon, or nothing does.
  while (!answer.closed && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // 200 ms of silence is taken to mean the server keeps the connection open.
    if (poll(&p, 1, 200) <= 0) break;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) answer.closed = true;
    // For a no_body answer, stray bytes after the head are read and dropped until the connection
    // closes or goes quiet.
    if (n <= 0 || !no_body) break;
  }
  close(fd);

  const std::size_t head_end = received.find("\r\n\r\n");
  // An answer without a complete head, or one that does not start with "HTTP/1.", leaves status at
  // 0, although closed may already be set.
  if (head_end == std::string::npos || !received.starts_with("HTTP/1.")) return answer;
  answer.head = received.substr(0, head_end);
  // "HTTP/1.1 200 OK" gives 200, the number after the first space.
  answer.status = std::atoi(answer.head.c_str() + answer.head.find(' ') + 1);
  answer.content_type = header_value(answer.head, "content-type");
  answer.body = received.substr(head_end + 4);
  return answer;
}

std::string HttpAnswer::header(const std::string& name) const {
  std::string lower = name;
  // The name is lowered, as the other lookups here pass lowercase names, so callers may write any
  // case.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return header_value(head, lower);
}

HttpAnswer http_get(int port, std::string_view host, std::string_view target) {
  std::string request = "GET ";
  // The Host value goes in exactly as given, which lets tests vary it.
  request.append(target).append(" HTTP/1.0\r\nHost: ").append(host).append(
      "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\nAccept: */*\r\n\r\n");
  return http_raw(port, request);
}

}  // namespace miaohui::test
