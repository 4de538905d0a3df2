/*
 * Runs one connection's request and answer over plain buffers. read_request parses a head from
 * in_, refuse and answer build the whole response in out_, and finish logs and either closes or
 * returns to reading. head_ holds a request only between read_request and answer, so If-None-Match
 * and HEAD handling apply only to answers given while it is held.
 */
#include "http_exchange.h"

#include "access_log.h"

namespace miaohui {

void HttpExchange::read_request() {
  if (phase_ != Phase::reading) return;
  const HeadResult result = read_request_head(in_, limits_);
  if (result.state == HeadResult::State::incomplete) return;
  // Timing starts when a head is whole or refused, not at its first byte, so the logged duration
  // and any answer delay count from here.
  request_start_ = Clock::now();
  request_time_ = std::time(nullptr);
  if (result.state == HeadResult::State::refused) {
    request_line_.clear();
    host_.clear();
    refuse(result.status);
    return;
  }
  const RequestHead& head = result.head;
  in_.erase(0, head.size);
  request_line_ = head.method + " " + head.target + " " + head.version;
  host_ = head.host;
  close_after_ = !head.keep_alive || head.has_body;  // a body is never read: the line ends here
  if (handlers_.received) handlers_.received(head);
  if (head.method != "GET" && head.method != "HEAD") {
    refuse(405);
    return;
  }
  head_ = head;
  phase_ = Phase::waiting;
}

void HttpExchange::refuse(int status) {
  close_after_ = true;
  // The error handler supplies body and type, but the status it returns is overwritten. A handler
  // returning 404 for a 431 still sends 431.
  Answer a = handlers_.error ? handlers_.error(status) : Answer{status, "text/plain", "", "", ""};
  a.status = status;
  answer(std::move(a));
}

void HttpExchange::answer(Answer a) {
  const bool head_only = head_ && head_->method == "HEAD";
  // Only a 200 with an ETag can become 304, and only while a request is held. Refusals from
  // read_request or time_out come with no head_, so they never turn into 304 or drop their body.
  if (a.status == 200 && !a.etag.empty() && head_ && etag_matches(head_->if_none_match, a.etag)) {
    a.status = 304;
  }
  const bool has_body = a.status != 304;
  std::string& out = out_;
  out.clear();
  out += "HTTP/1.1 " + std::to_string(a.status) + " " + std::string(reason_phrase(a.status)) + "\r\n";
  out += "Date: " + http_date(std::time(nullptr)) + "\r\n";
  if (has_body) {
    out += "Content-Type: " + a.content_type + "\r\n";
    out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
  }
  if (!a.etag.empty()) out += "ETag: " + a.etag + "\r\n";
  if (!a.cache_control.empty()) out += "Cache-Control: " + a.cache_control + "\r\n";
  for (const auto& [field, value] : a.headers) out += field + ": " + value + "\r\n";
  if (a.status == 405) out += "Allow: GET, HEAD\r\n";
  if (close_after_) {
    out += "Connection: close\r\n";
  } else if (head_ && head_->version == "HTTP/1.0") {
    out += "Connection: keep-alive\r\n";
  }
  out += "\r\n";
  status_ = a.status;
  // A HEAD answer keeps the full Content-Length but sends no body bytes; body_bytes_ records only
  // what was sent, for the log.
  body_bytes_ = has_body && !head_only ? a.body.size() : 0;
  if (body_bytes_ > 0) out += a.body;
  head_.reset();
  phase_ = Phase::writing;
}

bool HttpExchange::time_out() {
  if (phase_ != Phase::reading || !part_read()) return false;
  request_start_ = Clock::now();
  request_time_ = std::time(nullptr);
  request_line_.clear();
  host_.clear();
  in_.clear();
  refuse(408);
  return true;
}

bool HttpExchange::finish() {
  if (handlers_.log) handlers_.log(log_line());
  if (close_after_) return false;
  out_.clear();
  out_.shrink_to_fit();
  phase_ = Phase::reading;
  if (!in_.empty()) read_request();  // the next request, sent before this answer
  return true;
}

std::string HttpExchange::log_line() const {
  return access_log_line({peer_, request_time_, request_line_, status_, body_bytes_, host_,
                          std::chrono::duration<double>(Clock::now() - request_start_).count()});
}

}  // namespace miaohui
