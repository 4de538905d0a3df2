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

#include "access_log.h"
#include "http_head.h"
#include "service_options.h"

namespace miaohui {

struct Answer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::string etag;           // quoted; answers carrying one are compared with If-None-Match
  std::string cache_control;  // empty: none sent
  std::vector<std::pair<std::string, std::string>> headers = {};  // more fields, sent as they are
};

// What the server asks of the program built on it. quick runs on the loop and must not block:
// it answers at once or leaves the request (nothing) to slow, which runs on a worker thread.
struct Handlers {
  std::function<std::optional<Answer>(const RequestHead&)> quick;
  std::function<Answer(const RequestHead&)> slow;
  std::function<Answer(int status)> error;             // the page of an error status
  std::function<void(const RequestHead&)> received;    // each request, once its head is read
  std::function<void(const std::string&)> log;         // one access-log line a request
};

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
  enum class Phase { reading, waiting, writing };
  struct Connection {
    int fd = -1;
    std::uint64_t id = 0;
    std::string peer;
    Phase phase = Phase::reading;
    std::string in, out;
    std::size_t sent = 0;
    Clock::time_point deadline;      // reading: the head's; writing: the next progress's
    Clock::time_point phase_start;   // when the connection began waiting for this request
    Clock::time_point request_start;
    std::time_t request_time = 0;
    bool close_after = false;
    // For the access-log line.
    std::string request_line, host;
    int status = 0;
    std::size_t body_bytes = 0;
    std::optional<RequestHead> head;  // while waiting for its answer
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
  void refuse(Connection& c, int status);
  void write_to(Connection& c);
  void finish_request(Connection& c);
  void close_connection(std::uint64_t id);
  void resume_accepting();
  void set_events(Connection& c, std::uint32_t events);
  void sweep(Clock::time_point now);
  void take_results();
  void work();
  std::string log_line(const Connection& c) const;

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
