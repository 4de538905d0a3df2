#include "app/loopback_service.h"

namespace miaohui::test {
namespace {

// The program sends its request at once; the long pause only guards against a loaded machine.
constexpr std::chrono::seconds request_idle_limit{10};

std::string head_of(const std::string& request) {
  const auto end = request.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request.substr(0, end + 4);
}

}  // namespace

LoopbackService::LoopbackService()
    : server_([this](const std::string& request) { return reply(request); }, request_idle_limit) {}

Reply LoopbackService::reply(const std::string& request) {
  // A request that never ended is left unanswered, and requests() leaves it out.
  if (head_of(request).empty()) return {};
  std::lock_guard lock(mutex_);
  std::string bytes;
  if (answer_body_) {
    bytes = response("HTTP/1.0 200 OK",
                     {"Content-Type: application/octet-stream", "Content-Length: " + std::to_string(body_.size())},
                     std::string(body_.begin(), body_.end()));
  }
  // The wait ends early when the client leaves (a cancelled download), and then nothing is sent.
  return Reply{std::move(bytes), 0, Reply::End::stall, delay_};
}

void LoopbackService::answer(std::vector<std::uint8_t> body) {
  std::lock_guard lock(mutex_);
  answer_body_ = true;
  body_ = std::move(body);
}

void LoopbackService::answer_nothing() {
  std::lock_guard lock(mutex_);
  answer_body_ = false;
}

void LoopbackService::delay(std::chrono::milliseconds before_answer) {
  std::lock_guard lock(mutex_);
  delay_ = before_answer;
}

std::vector<std::string> LoopbackService::requests() const {
  std::vector<std::string> heads;
  for (const std::string& request : server_.requests()) {
    std::string head = head_of(request);
    if (!head.empty()) heads.push_back(std::move(head));
  }
  return heads;
}

std::vector<std::string> LoopbackService::targets() const {
  std::vector<std::string> result;
  for (const auto& head : requests()) {
    const auto first = head.find(' ');
    const auto second = head.find(' ', first + 1);
    result.push_back(first == std::string::npos ? head : head.substr(first + 1, second - first - 1));
  }
  return result;
}

}  // namespace miaohui::test
