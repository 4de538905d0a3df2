#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "support/loopback_server.h"

namespace miaohui::test {

// A picture service on 127.0.0.1 at a free port that the program reaches as its HTTP proxy:
// every request line then carries the whole URL, host slot included, and is recorded as sent.
// All requests get the same answer, set by the test.
class LoopbackService {
 public:
  LoopbackService();

  int port() const { return server_.port(); }
  std::string proxy_url() const { return server_.origin(); }

  void answer(std::vector<std::uint8_t> body);        // 200 with this body
  void answer_nothing();                               // close the connection unanswered
  void delay(std::chrono::milliseconds before_answer); // wait before answering, or until the client leaves

  std::vector<std::string> targets() const;  // request targets, in order
  std::vector<std::string> requests() const; // whole request heads, in order

 private:
  Reply reply(const std::string& request);

  mutable std::mutex mutex_;
  bool answer_body_ = true;
  std::vector<std::uint8_t> body_;
  std::chrono::milliseconds delay_{0};
  TestServer server_;  // last: it stops before the answer above goes
};

}  // namespace miaohui::test
