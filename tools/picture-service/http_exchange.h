#pragma once

#include <chrono>
#include <ctime>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http_head.h"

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

// One connection's HTTP apart from its socket, its deadlines and the threads that draw: the
// bytes a client sent, read into requests one at a time, and each request's answer as the bytes
// to send. The server feeds it what it reads and sends what it gives; a fuzzer does the same
// over a buffer.
//
// reading: waits for the bytes of a whole head (read_request). waiting: a request was read and
// waits for its answer (answer). writing: out() is to be sent; then finish().
class HttpExchange {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Phase { reading, waiting, writing };

  HttpExchange(std::string peer, const HeadLimits& limits, const Handlers& handlers)
      : peer_(std::move(peer)), limits_(limits), handlers_(handlers) {}

  Phase phase() const { return phase_; }
  // The request waiting for its answer.
  const RequestHead& head() const { return *head_; }
  // The answer's bytes, while writing.
  const std::string& out() const { return out_; }
  bool close_after() const { return close_after_; }
  Clock::time_point request_start() const { return request_start_; }
  // Whether part of a request has come (bytes other than empty lines).
  bool part_read() const { return in_.find_first_not_of("\r\n") != std::string::npos; }

  // Bytes the client sent; they wait until read_request reads them.
  void receive(std::string_view bytes) { in_.append(bytes); }
  // While reading: the next request from the bytes received, if its head is whole. A head that
  // is refused, or a method other than GET and HEAD, is answered at once (writing); a request
  // to answer waits (waiting).
  void read_request();
  // While waiting: the request's answer, compared with its If-None-Match; then writing.
  void answer(Answer a);
  // The answer of an error status; the line closes after it.
  void refuse(int status);
  // A head not whole by its deadline: 408 (writing) when part of one came; false when the
  // connection was idle and is to be let go.
  bool time_out();
  // Once out() is sent: the access-log line; then reading (and the next request read, if it
  // came already) or, false, the line is to close.
  bool finish();
  // The access-log line of the request answered or being answered.
  std::string log_line() const;

 private:
  std::string peer_;
  const HeadLimits& limits_;
  const Handlers& handlers_;
  Phase phase_ = Phase::reading;
  std::string in_, out_;
  Clock::time_point request_start_;
  std::time_t request_time_ = 0;
  bool close_after_ = false;
  // For the access-log line.
  std::string request_line_, host_;
  int status_ = 0;
  std::size_t body_bytes_ = 0;
  std::optional<RequestHead> head_;  // while waiting for its answer
};

}  // namespace miaohui
