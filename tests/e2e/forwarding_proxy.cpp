/*
 * Records each HTTP request reaching the proxy and forwards it to a local picture service. The
 * listener hands every connection to handle, which parses the request line and Host header and
 * stores an Exchange under the mutex before forwarding. Only once the reply has been sent does it
 * fill in that entry's outcome, so exchanges() can show a request as pending while its answer is
 * still on the way.
 */
#include "e2e/forwarding_proxy.h"

#include <chrono>

#include "support/http_fields.h"
#include "tools/service_process.h"

namespace miaohui::test {

namespace {

// "http://host:port/path?query" -> "/path?query"; anything else as it is.
std::string origin_form(const std::string& url) {
  if (!url.starts_with("http://")) return url;
  const auto slash = url.find('/', 7);
  return slash == std::string::npos ? "/" : url.substr(slash);
}

// The program sends its request at once; the long pause only guards against a loaded machine.
constexpr std::chrono::seconds request_idle_limit{10};

}  // namespace

ForwardingProxy::ForwardingProxy(int service_port)
    : service_port_(service_port), listener_([this](Connection& connection) { handle(connection); }) {}

std::vector<Exchange> ForwardingProxy::exchanges() const {
  std::lock_guard lock(mutex_);
  return exchanges_;
}

void ForwardingProxy::handle(Connection& connection) {
  std::string head = connection.read_request(request_idle_limit);
  if (head.find("\r\n\r\n") == std::string::npos) return;
  // Keeps the headers, each ending in "\r\n", and drops the blank line and anything after it.
  head.resize(head.find("\r\n\r\n") + 2);

  Exchange exchange;
  exchange.request_line = head.substr(0, head.find("\r\n"));
  const auto first = exchange.request_line.find(' ');
  const auto second = exchange.request_line.find(' ', first + 1);
  if (first != std::string::npos && second != std::string::npos) {
    exchange.target = exchange.request_line.substr(first + 1, second - first - 1);
  }
  exchange.host = header_value(head, "Host");
  std::size_t index = 0;
  {
    // Entries are never removed, so the remembered index stays valid for the update after
    // forwarding.
    std::lock_guard lock(mutex_);
    index = exchanges_.size();
    exchanges_.push_back(exchange);
  }

  const HttpAnswer answer = http_get(service_port_, exchange.host, origin_form(exchange.target));
  // An http_get status of 0 goes out as 502, but the recorded status stays 0.
  const std::string reply =
      response("HTTP/1.0 " + std::to_string(answer.status == 0 ? 502 : answer.status) + " Forwarded",
               {"Content-Type: " + answer.content_type, "Content-Length: " + std::to_string(answer.body.size())},
               answer.body);
  const bool sent = connection.send(reply);
  std::lock_guard lock(mutex_);
  exchanges_[index].answered = sent;
  exchanges_[index].status = answer.status;
  exchanges_[index].body = answer.body;
}

}  // namespace miaohui::test
