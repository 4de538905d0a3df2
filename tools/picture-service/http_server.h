#pragma once

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "http_exchange.h"
#include "service_options.h"

namespace miaohui {

// An HTTP/1.x server on one event loop with a bounded table of non-blocking connections, each
// with its deadlines; complete requests that need real work go to a small pool of workers, so
// that slow or idle clients hold a table entry and nothing else.
class HttpServer {
 public:
  HttpServer(ServerOptions options, Handlers handlers);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; false with errno set when the address cannot be had.
  bool listen();
  // "127.0.0.1:8765" or "[::1]:8765", the port being the one bound.
  std::string bound_address() const;
  // Serves until stop(); false when the loop failed.
  bool run();
  // From any thread: run() returns soon after.
  void stop();

 private:
  using Clock = std::chrono::steady_clock;
  using Phase = HttpExchange::Phase;
  // A client's socket and deadlines; its bytes and requests are its exchange's.
  struct Connection {
    Connection(int fd, std::uint64_t id, HttpExchange exchange) : fd(fd), id(id), exchange(std::move(exchange)) {}
    int fd = -1;
    std::uint64_t id = 0;
    HttpExchange exchange;
    std::size_t sent = 0;            // of the exchange's answer
    Clock::time_point deadline;      // reading: the head's; writing: the next progress's
    Clock::time_point phase_start;   // when the connection began waiting for this request
  };
  struct Job {
    std::uint64_t id;
    RequestHead head;
  };

  void accept_clients();
  // The connection that has waited longest for a whole request; 0 when none is waiting.
  std::uint64_t longest_waiting() const;
  void pause_accepting();
  void on_event(std::uint64_t id, std::uint32_t events);
  void read_from(Connection& c);
  void take_request(Connection& c);
  void dispatch(Connection& c);
  void answer(Connection& c, Answer a);
  void start_writing(Connection& c);
  void write_to(Connection& c);
  void finish_request(Connection& c);
  void close_connection(std::uint64_t id);
  void resume_accepting();
  void set_events(Connection& c, std::uint32_t events);
  void sweep(Clock::time_point now);
  void take_results();
  void work();

  ServerOptions options_;
  Handlers handlers_;
  int listen_fd_ = -1, epoll_fd_ = -1, wake_fd_ = -1;
  sockaddr_storage bound_{};
  bool accepting_ = true;
  std::atomic<bool> stopping_ = false;
  std::uint64_t next_id_ = 2;  // 0 and 1 name the listening socket and the wake-up
  std::unordered_map<std::uint64_t, Connection> connections_;
  std::multimap<Clock::time_point, std::uint64_t> delayed_;

  std::mutex jobs_mutex_;
  std::condition_variable jobs_cv_;
  std::deque<Job> jobs_;
  std::vector<std::pair<std::uint64_t, Answer>> results_;
  std::vector<std::thread> workers_;
};

}  // namespace miaohui
