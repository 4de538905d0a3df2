/*
 * Serves HTTP over non-blocking sockets with one epoll loop on the thread that calls run, and a
 * pool of worker threads for slow answers. Each Connection pairs a socket with an HttpExchange;
 * its events lead from read_from through take_request and dispatch to answer, write_to and
 * finish_request, which returns it to reading. Workers take jobs_ and push results_ under
 * jobs_mutex_, then write the eventfd, whose readiness makes the loop call take_results. listen
 * must succeed before run.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace miaohui {

namespace {

// Epoll user data for the listening socket and the eventfd. Connection ids must differ from both
// for on_event to see them, and longest_waiting also uses 0 for none.
constexpr std::uint64_t listen_id = 0, wake_id = 1;
// One recv per readiness event; epoll is level-triggered here, so bytes left in the socket raise
// another event.
constexpr std::size_t read_chunk = 16384;

// Numeric text of an IPv4 or IPv6 address; any other family yields "-".
std::string address_text(const sockaddr_storage& a) {
  char text[INET6_ADDRSTRLEN] = "-";
  if (a.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
  } else if (a.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, text, sizeof text);
  }
  return text;
}

}  // namespace

HttpServer::HttpServer(ServerOptions options, Handlers handlers)
    : options_(std::move(options)), handlers_(std::move(handlers)) {}

HttpServer::~HttpServer() {
  {
    // Setting stopping_ under the lock means a worker between its check and its wait cannot miss
    // the notify. join then waits for any handler in progress to return before descriptors close.
    std::lock_guard lock(jobs_mutex_);
    stopping_ = true;
  }
  jobs_cv_.notify_all();
  for (auto& worker : workers_) worker.join();
  for (auto& [id, c] : connections_) close(c.fd);
  for (int fd : {listen_fd_, epoll_fd_, wake_fd_}) {
    if (fd >= 0) close(fd);
  }
}

bool HttpServer::listen() {
  sockaddr_storage address{};
  socklen_t length = 0;
  auto& v4 = reinterpret_cast<sockaddr_in&>(address);
  auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
  // The address text picks the family, IPv4 form first and then IPv6; a host name is neither and
  // fails with EINVAL.
  if (inet_pton(AF_INET, options_.address.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<std::uint16_t>(options_.port));
    length = sizeof v4;
  } else if (inet_pton(AF_INET6, options_.address.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<std::uint16_t>(options_.port));
    length = sizeof v6;
  } else {
    errno = EINVAL;
    return false;
  }
  listen_fd_ = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return false;
  // Address reuse only: with SO_REUSEPORT a second instance would bind the same port and take
  // part of the requests instead of failing.
  int yes = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // With V6ONLY an IPv6 listener takes no IPv4 clients on the same port.
  if (address.ss_family == AF_INET6) setsockopt(listen_fd_, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listen_fd_, 1024) != 0) {
    return false;
  }
  socklen_t bound_length = sizeof bound_;
  // Reads back the port the kernel chose when options_.port is 0, which bound_address then
  // reports.
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound_), &bound_length);

  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_fd_ < 0 || wake_fd_ < 0) return false;
  epoll_event listen_event{EPOLLIN, {.u64 = listen_id}};
  epoll_event wake_event{EPOLLIN, {.u64 = wake_id}};
  if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listen_fd_, &listen_event) != 0 ||
      epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &wake_event) != 0) {
    return false;
  }
  // At least one worker starts even when workers is 0 or negative, so slow jobs always have a
  // thread.
  for (int i = 0; i < std::max(1, options_.workers); ++i) workers_.emplace_back([this] { work(); });
  return true;
}

std::string HttpServer::bound_address() const {
  const std::string host = address_text(bound_);
  const int port = bound_.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(bound_).sin6_port)
                                                : ntohs(reinterpret_cast<const sockaddr_in&>(bound_).sin_port);
  // IPv6 hosts are bracketed, as in [::1]:8080, so the port's colon is not read as part of the
  // address.
  return (bound_.ss_family == AF_INET6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

void HttpServer::stop() {
  stopping_ = true;
  const std::uint64_t one = 1;
  // Writing the eventfd wakes epoll_wait at once, so run sees stopping_ without waiting out its
  // timeout.
  if (write(wake_fd_, &one, sizeof one) < 0) {
    // The counter is full only when wake-ups are already pending.
  }
  jobs_cv_.notify_all();
}

bool HttpServer::run() {
  epoll_event events[256];
  auto last_sweep = Clock::now();
  while (!stopping_) {
    // Sleep until the next delayed answer is due, and sweep deadlines a few times a second.
    int wait_ms = 100;
    if (!delayed_.empty()) {
      // A delayed answer due in 37.2 ms rounds up to 38, so the loop never wakes before it is due;
      // one already late gives 0.
      const auto due = std::chrono::ceil<std::chrono::milliseconds>(delayed_.begin()->first - Clock::now()).count();
      wait_ms = static_cast<int>(std::clamp<long long>(due, 0, wait_ms));
    }
    const int n = epoll_wait(epoll_fd_, events, 256, wait_ms);
    // EINTR just goes round again; any other failure ends run with false.
    if (n < 0 && errno != EINTR) return false;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t id = events[i].data.u64;
      if (id == listen_id) {
        accept_clients();
      } else if (id == wake_id) {
        std::uint64_t count;
        // Draining the counter stops the eventfd reading as ready; several worker writes collapse
        // into one take_results call.
        while (read(wake_fd_, &count, sizeof count) > 0) {
        }
        take_results();
      } else {
        on_event(id, events[i].events);
      }
    }
    const auto now = Clock::now();
    // delayed_ is ordered by due time, so only its front needs checking; a connection closed
    // meanwhile is skipped.
    while (!delayed_.empty() && delayed_.begin()->first <= now) {
      const std::uint64_t id = delayed_.begin()->second;
      delayed_.erase(delayed_.begin());
      if (auto it = connections_.find(id); it != connections_.end()) dispatch(it->second);
    }
    if (now - last_sweep >= std::chrono::milliseconds(100)) {
      sweep(now);
      last_sweep = now;
    }
  }
  return true;
}

void HttpServer::accept_clients() {
  for (int i = 0; i < 64; ++i) {
    // A connection still reading can be evicted to make room, so accepting pauses only when every
    // connection is waiting or writing.
    const bool full = connections_.size() >= options_.max_connections;
    if (full && longest_waiting() == 0) {
      // Full of connections that are being answered: new clients wait in the backlog.
      pause_accepting();
      return;
    }
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
      // Out of descriptors: give one waiting client's up, or stop taking new ones until the
      // next sweep, rather than spin on a listening socket that stays readable.
      if (const std::uint64_t id = longest_waiting()) {
        close_connection(id);
        continue;
      }
      pause_accepting();
      return;
    }
    if (fd < 0) return;  // EAGAIN, or a client that left before being taken
    // With the table full, the client that has waited longest without completing a request
    // gives its place to the newcomer: slow and idle clients cannot keep others out.
    if (full) close_connection(longest_waiting());
    Connection c(fd, next_id_++, HttpExchange(address_text(peer), options_.limits, handlers_));
    c.phase_start = Clock::now();
    // A new client has timeout_ms to send a whole head before sweep acts on it.
    c.deadline = c.phase_start + std::chrono::milliseconds(options_.timeout_ms);
    // EPOLLRDHUP lets a peer's half-close reach read_from, where a recv of 0 closes the
    // connection.
    epoll_event event{EPOLLIN | EPOLLRDHUP, {.u64 = c.id}};
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) != 0) {
      close(fd);
      continue;
    }
    connections_.emplace(c.id, std::move(c));
  }
}

std::uint64_t HttpServer::longest_waiting() const {
  const Connection* oldest = nullptr;
  for (const auto& [id, c] : connections_) {
    // Only connections in the reading phase count: idle ones, or ones still sending a head.
    if (c.exchange.phase() == Phase::reading && (!oldest || c.phase_start < oldest->phase_start)) oldest = &c;
  }
  return oldest ? oldest->id : 0;
}

void HttpServer::pause_accepting() {
  epoll_event none{0, {.u64 = listen_id}};
  // An empty event mask keeps the listening socket registered but silent, so resume_accepting can
  // modify it back.
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, listen_fd_, &none);
  accepting_ = false;
}

void HttpServer::on_event(std::uint64_t id, std::uint32_t events) {
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection& c = it->second;
  const Phase phase = c.exchange.phase();
  // Each phase reacts only to the events it needs. Hang-up and error while reading or writing go
  // to recv or send, whose failure closes the connection.
  if (phase == Phase::reading && (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
    read_from(c);
  } else if (phase == Phase::writing && (events & (EPOLLOUT | EPOLLHUP | EPOLLERR))) {
    write_to(c);
  } else if (phase == Phase::waiting && (events & (EPOLLHUP | EPOLLERR))) {
    close_connection(id);  // the client is gone: its answer is dropped when it comes
  }
}

void HttpServer::read_from(Connection& c) {
  char buffer[read_chunk];
  const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
  // A recv of 0 is an orderly close. EAGAIN and EINTR fall through, so read_request still runs on
  // what was buffered.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    close_connection(c.id);
    return;
  }
  if (n > 0) c.exchange.receive(std::string_view(buffer, static_cast<std::size_t>(n)));
  c.exchange.read_request();
  take_request(c);
}

// What the exchange read: nothing yet, a request to answer, or an answer to send at once.
void HttpServer::take_request(Connection& c) {
  switch (c.exchange.phase()) {
    case Phase::reading:
      return;
    case Phase::waiting:
      // Masking every event while the answer is prepared keeps pipelined bytes from waking the
      // loop over and over. EPOLLHUP and EPOLLERR are still reported, which is how on_event finds
      // a client gone while waiting.
      set_events(c, 0);
      if (options_.delay_ms > 0) {
        // The delay counts from when the head was read, not from now.
        delayed_.emplace(c.exchange.request_start() + std::chrono::milliseconds(options_.delay_ms), c.id);
      } else {
        dispatch(c);
      }
      return;
    case Phase::writing:
      start_writing(c);
      return;
  }
}

void HttpServer::dispatch(Connection& c) {
  if (handlers_.quick) {
    if (std::optional<Answer> a = handlers_.quick(c.exchange.head())) {
      answer(c, std::move(*a));
      return;
    }
  }
  {
    std::lock_guard lock(jobs_mutex_);
    // The job carries a copy of the head, since the connection may close before a worker takes it.
    jobs_.push_back({c.id, c.exchange.head()});
  }
  jobs_cv_.notify_one();
}

void HttpServer::answer(Connection& c, Answer a) {
  c.exchange.answer(std::move(a));
  start_writing(c);
}

void HttpServer::start_writing(Connection& c) {
  c.sent = 0;
  // The deadline restarts on each send that makes progress, so only a client that stops reading
  // its answer is cut off.
  c.deadline = Clock::now() + std::chrono::milliseconds(options_.timeout_ms);
  write_to(c);
}

void HttpServer::write_to(Connection& c) {
  const std::string& out = c.exchange.out();
  while (c.sent < out.size()) {
    const ssize_t n = send(c.fd, out.data() + c.sent, out.size() - c.sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EAGAIN) {
      // When the socket buffer is full, the loop waits for writability and keeps c.sent, so the
      // next event resumes where this one stopped.
      set_events(c, EPOLLOUT);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // finish will not run for a failed send, so the request is logged here.
      if (handlers_.log) handlers_.log(c.exchange.log_line());
      close_connection(c.id);
      return;
    }
    c.sent += static_cast<std::size_t>(n);
    c.deadline = Clock::now() + std::chrono::milliseconds(options_.timeout_ms);
  }
  finish_request(c);
}

void HttpServer::finish_request(Connection& c) {
  if (!c.exchange.finish()) {
    // Half-close, so that the client reads the whole answer before the line goes.
    shutdown(c.fd, SHUT_WR);
    close_connection(c.id);
    return;
  }
  c.sent = 0;
  c.phase_start = Clock::now();
  c.deadline = c.phase_start + std::chrono::milliseconds(options_.timeout_ms);
  set_events(c, EPOLLIN | EPOLLRDHUP);
  take_request(c);  // the next request, sent before this answer
}

void HttpServer::close_connection(std::uint64_t id) {
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  close(it->second.fd);
  connections_.erase(it);
  // Any freed slot or descriptor re-enables accepting that was paused for a full table or for lack
  // of descriptors.
  if (!accepting_) resume_accepting();
}

void HttpServer::resume_accepting() {
  epoll_event event{EPOLLIN, {.u64 = listen_id}};
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, listen_fd_, &event);
  accepting_ = true;
}

void HttpServer::set_events(Connection& c, std::uint32_t events) {
  epoll_event event{events, {.u64 = c.id}};
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, c.fd, &event);
}

// Clients past their deadline: one that sent part of a request hears 408, an idle one is let go,
// and one that stopped reading its answer is cut off.
void HttpServer::sweep(Clock::time_point now) {
  // Accepting paused for lack of descriptors is retried here, as long as the table itself has
  // room.
  if (!accepting_ && connections_.size() < options_.max_connections) resume_accepting();
  std::vector<std::uint64_t> late;
  for (const auto& [id, c] : connections_) {
    // Waiting connections have no deadline; how long their answer takes is up to the handler, not
    // the client.
    if (c.exchange.phase() != Phase::waiting && c.deadline <= now) late.push_back(id);
  }
  for (std::uint64_t id : late) {
    Connection& c = connections_.at(id);
    // time_out answers 408 to a client that sent part of a head. Otherwise the client was idle,
    // with nothing to log, or was writing and stopped reading its answer.
    if (c.exchange.time_out()) {
      start_writing(c);
    } else {
      if (c.exchange.phase() == Phase::writing && handlers_.log) handlers_.log(c.exchange.log_line());
      close_connection(id);
    }
  }
}

void HttpServer::take_results() {
  std::vector<std::pair<std::uint64_t, Answer>> results;
  {
    std::lock_guard lock(jobs_mutex_);
    // The whole batch is swapped out under the lock and answered outside it, so workers are not
    // held while the loop writes.
    results.swap(results_);
  }
  for (auto& [id, a] : results) {
    // A result whose connection has closed finds no entry and is dropped.
    if (auto it = connections_.find(id); it != connections_.end()) answer(it->second, std::move(a));
  }
}

void HttpServer::work() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(jobs_mutex_);
      jobs_cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping wins over pending jobs: requests still queued are dropped, not run.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A handler that throws costs its request a 500, not the process.
    Answer a;
    try {
      a = handlers_.slow(job.head);
    } catch (...) {
      a = handlers_.error(500);
    }
    {
      std::lock_guard lock(jobs_mutex_);
      results_.emplace_back(job.id, std::move(a));
    }
    const std::uint64_t one = 1;
    if (write(wake_fd_, &one, sizeof one) < 0) {
      // Only when wake-ups are already pending.
    }
  }
}

}  // namespace miaohui
