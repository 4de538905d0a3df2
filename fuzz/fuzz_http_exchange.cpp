// Any bytes as what one client sends on a connection, through the server's own exchange
// (http_exchange.h) as the event loop drives it, with handlers that answer without drawing: many
// requests in one buffer, heads cut anywhere, bodies announced and never sent, a head left
// unfinished (its deadline passes: 408). The first byte chooses the limits, the second how the
// bytes are cut into reads. Each answer must be well formed (a status the README lists, fields of
// one line each, a Content-Length its body has, Connection: close exactly when the line ends),
// and the answers must be the same however the bytes were cut.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "http_exchange.h"
#include "http_fuzz_support.h"
#include "service_request.h"
#include "service_routes.h"

namespace {

using miaohui::Answer;
using miaohui::HttpExchange;
using Phase = HttpExchange::Phase;

using miaohui::fuzz::web_files;

Answer error_page(int status) { return {status, "text/html; charset=utf-8", "<h1>" + std::to_string(status) + "</h1>", "", ""}; }

std::string quoted_hash(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603u;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return "\"" + std::to_string(h) + "\"";
}

// The routes as the service has them; a picture is a few bytes of its request instead of a drawing.
miaohui::Handlers handlers() {
  miaohui::Handlers h;
  h.quick = [](const miaohui::RequestHead& head) -> std::optional<Answer> {
    const miaohui::Route route = miaohui::route_target(head.target, web_files);
    switch (route.kind) {
      case miaohui::Route::Kind::health: return Answer{200, "text/plain; charset=utf-8", "ok\n", "", "no-store"};
      case miaohui::Route::Kind::web_file: {
        const miaohui::WebFile& f = web_files[route.web_file];
        Answer a{200, std::string(f.content_type), std::string(f.body), quoted_hash(f.body), "no-cache"};
        a.headers = {{"X-Content-Type-Options", "nosniff"}};
        return a;
      }
      case miaohui::Route::Kind::picture: return std::nullopt;
      case miaohui::Route::Kind::none: break;
    }
    return error_page(404);
  };
  h.slow = [](const miaohui::RequestHead& head) {
    const auto request = miaohui::read_request_target(head.target);
    if (!request) return error_page(404);
    const std::string body = "picture " + request->option + " " + request->name;
    return Answer{200, "image/jpeg", body, quoted_hash(body), "public, max-age=86400"};
  };
  h.error = error_page;
  h.log = [](const std::string& line) {
    for (char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();  // one printable line
    }
  };
  return h;
}

const miaohui::Handlers the_handlers = handlers();

bool is_token_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// One answer, checked; appended to the transcript without its Date field. request: the head
// answered, when one was read whole.
void check_answer(std::string_view out, const std::optional<miaohui::RequestHead>& request, bool closes,
                  std::string& transcript) {
  const std::size_t end = out.find("\r\n\r\n");
  if (end == std::string_view::npos || !out.starts_with("HTTP/1.1 ")) std::abort();
  std::string_view fields = out.substr(0, end + 2);
  const std::string_view body = out.substr(end + 4);
  const std::size_t line_end = fields.find("\r\n");
  const std::string_view status_line = fields.substr(0, line_end);
  fields.remove_prefix(line_end + 2);
  const int status = status_line.size() > 13 ? std::atoi(std::string(status_line.substr(9, 3)).c_str()) : 0;
  switch (status) {
    case 200: case 304: case 400: case 404: case 405: case 408: case 414: case 431: case 505: break;
    default: std::abort();
  }
  if (status_line[12] != ' ' || status_line.substr(13) != miaohui::reason_phrase(status)) std::abort();
  transcript.append(status_line).append("\n");
  std::optional<std::size_t> length;
  bool close = false;
  while (!fields.empty()) {
    const std::size_t next = fields.find("\r\n");
    const std::string_view line = fields.substr(0, next);
    fields.remove_prefix(next + 2);
    const std::size_t colon = line.find(": ");
    if (colon == 0 || colon == std::string_view::npos) std::abort();
    const std::string_view name = line.substr(0, colon), value = line.substr(colon + 2);
    for (char c : name) {
      if (!is_token_char(c)) std::abort();
    }
    if (value.find_first_of("\r\n") != std::string_view::npos) std::abort();
    if (name == "Content-Length") {
      if (length) std::abort();
      length = std::stoul(std::string(value));
    }
    if (name == "Connection" && value == "close") close = true;
    if (name != "Date") transcript.append(line).append("\n");
  }
  if (close != closes) std::abort();
  // After a head that announced a body, the bytes that follow are that body and never a request:
  // the line ends. So does it after any refusal, and where the client asked for it.
  if (request && (request->has_body || !request->keep_alive) && !closes) std::abort();
  if (!request && !closes) std::abort();
  const bool head_only = request && request->method == "HEAD";
  if (status == 304) {
    if (length || !body.empty()) std::abort();
  } else if (!length || body.size() != (head_only ? 0 : *length)) {
    std::abort();
  }
  if (status == 405 && out.find("\r\nAllow: GET, HEAD\r\n") == std::string_view::npos) std::abort();
  transcript.append(body).append("\n--\n");
}

// Drives an exchange as the event loop does, the bytes coming in the given pieces; the answers'
// transcript.
template <typename Cut>
std::string converse(std::string_view bytes, const miaohui::HeadLimits& limits, Cut next_piece) {
  HttpExchange exchange("127.0.0.1", limits, the_handlers);
  std::string transcript;
  // Answers what the exchange has read; false once the line is to close.
  auto serve = [&] {
    while (exchange.phase() != Phase::reading) {
      std::optional<miaohui::RequestHead> request;
      if (exchange.phase() == Phase::waiting) {
        request = exchange.head();
        std::optional<Answer> a = the_handlers.quick(exchange.head());
        exchange.answer(a ? std::move(*a) : the_handlers.slow(exchange.head()));
      }
      check_answer(exchange.out(), request, exchange.close_after(), transcript);
      if (!exchange.finish()) return false;
    }
    return true;
  };
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t n = next_piece(bytes.size() - at);
    exchange.receive(bytes.substr(at, n));
    at += n;
    exchange.read_request();
    if (!serve()) return transcript;
  }
  // The client sends nothing more: at the deadline, part of a head hears 408.
  if (exchange.time_out()) {
    check_answer(exchange.out(), std::nullopt, true, transcript);
    if (exchange.finish()) std::abort();
  }
  return transcript;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const miaohui::HeadLimits limits = miaohui::fuzz::limits_of(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string whole = converse(bytes, limits, [](std::size_t left) { return left; });
  // Pieces of 1 to 64 bytes by a small generator the second byte seeds, at most 128 of them.
  std::uint32_t state = data[1] * 2654435761u + 1;
  const std::size_t largest = 1 + data[1] % 64, least = bytes.size() / 128 + 1;
  const std::string cut = converse(bytes, limits, [&](std::size_t left) {
    state = state * 1103515245u + 12345u;
    const std::size_t n = std::max<std::size_t>(least, 1 + (state >> 16) % largest);
    return std::min(n, left);
  });
  if (cut != whole) std::abort();
  return 0;
}
