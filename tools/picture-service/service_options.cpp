/*
 * Turns the command line into ServiceOptions, starting from the defaults in the header. Arguments
 * are read as flag and value pairs; numeric values go through parse_number with a range per flag,
 * and a listen address must be numeric IPv4 or bracketed IPv6. Any unknown flag, missing value or
 * bad value makes the whole parse fail with nothing.
 */
#include "service_options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

namespace miaohui {

const char* const service_usage =
    "usage: picture-service [--listen ADDRESS:PORT | --port N] [--delay-ms N] [--record FILE]\n"
    "                       [--workers N] [--max-connections N] [--timeout-ms N]\n"
    "  --listen A:P           listen on address A, port P (\"127.0.0.1:8765\", \"[::1]:8765\", \"0.0.0.0:80\")\n"
    "  --port N               listen on 127.0.0.1:N (default 8765; 0 picks a free port)\n"
    "  --delay-ms N           wait N milliseconds before answering each request\n"
    "  --record FILE          append \"<target>\\t<host>\\n\" for each request, before it is answered\n"
    "  --workers N            threads that draw, each its own picture at once (default: one a core)\n"
    "  --max-connections N    clients held at once (default 1024); past it the longest-waiting\n"
    "                         client that has not sent a whole request is let go\n"
    "  --timeout-ms N         for a request to arrive and for each write to go on (default 10000)\n"
    "  --test-fault NAME      for tests: drawing the name NAME fails (NAME-memory: out of memory),\n"
    "                         and the request is answered 500\n"
    "The first line on standard output is \"picture-service: listening on <address>:<port>\";\n"
    "then one access-log line a request: Common Log Format, the Host header in quotes and the\n"
    "seconds taken. GET /healthz answers \"ok\" without drawing. SIGINT or SIGTERM ends it with\n"
    "status 0.\n";

// hardware_concurrency may report 0 when it cannot tell; the clamp turns that into 1 and caps
// large machines at 64, the same range --workers accepts.
int default_workers() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u)); }

namespace {

// The view is copied because strtol needs a terminated string. Empty text (end stays at the
// start), trailing characters such as "12x", overflow (errno set) and values outside [min, max]
// all give nothing.
std::optional<long> parse_number(std::string_view text, long min, long max) {
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(copy.c_str(), &end, 10);
  if (errno != 0 || end == copy.c_str() || *end != '\0' || value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace

bool parse_listen(std::string_view text, ServerOptions& server) {
  // The last colon splits off the port, so "[::1]:8765" gives the address "[::1]" and the port
  // "8765".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view address = text.substr(0, colon);
  const auto port = parse_number(text.substr(colon + 1), 0, 65535);
  if (!port || text.substr(colon + 1).empty()) return false;
  // Only a bracketed address is read as IPv6; an unbracketed one must be IPv4, so "::1:80" fails
  // because "::1" is no IPv4 address.
  const bool bracketed = address.starts_with('[') && address.ends_with(']');
  if (bracketed) address = address.substr(1, address.size() - 2);
  unsigned char bytes[16];
  const std::string copy(address);
  if (bracketed ? inet_pton(AF_INET6, copy.c_str(), bytes) != 1 : inet_pton(AF_INET, copy.c_str(), bytes) != 1) {
    return false;
  }
  // The address is kept without its brackets, as inet_pton accepted it.
  server.address = copy;
  server.port = static_cast<int>(*port);
  return true;
}

std::optional<ServiceOptions> parse_service_options(int argc, const char* const* argv) {
  ServiceOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    const char* value = argv[++i];
    std::optional<long> number;
    if (arg == "--port") {
      if (!(number = parse_number(value, 0, 65535))) return std::nullopt;
      options.server.address = "127.0.0.1";
      options.server.port = static_cast<int>(*number);
    } else if (arg == "--listen") {
      if (!parse_listen(value, options.server)) return std::nullopt;
    } else if (arg == "--delay-ms") {
      if (!(number = parse_number(value, 0, 600000))) return std::nullopt;
      options.server.delay_ms = *number;
    } else if (arg == "--record") {
      // The record file and the fault name are taken as they are, unchecked.
      options.record = value;
    } else if (arg == "--test-fault") {
      options.test_fault = value;
    } else if (arg == "--workers") {
      if (!(number = parse_number(value, 1, 64))) return std::nullopt;
      options.server.workers = static_cast<int>(*number);
    } else if (arg == "--max-connections") {
      if (!(number = parse_number(value, 1, 100000))) return std::nullopt;
      options.server.max_connections = static_cast<std::size_t>(*number);
    } else if (arg == "--timeout-ms") {
      if (!(number = parse_number(value, 1, 3600000))) return std::nullopt;
      options.server.timeout_ms = *number;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace miaohui
