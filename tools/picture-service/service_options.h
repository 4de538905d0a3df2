#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "http_head.h"

namespace miaohui {

// One drawing worker a core.
int default_workers();

struct ServerOptions {
  std::string address = "127.0.0.1";  // an IPv4 or IPv6 address in numbers
  int port = 8765;                    // 0: a free port
  long delay_ms = 0;                  // each answer waits this long, without holding a worker
  long timeout_ms = 10000;            // for a request head to arrive, and for each write to progress
  std::size_t max_connections = 1024;
  int workers = default_workers();  // each draws its own picture, at the same time as the others
  HeadLimits limits;
};

// The command line of picture-service.
struct ServiceOptions {
  ServerOptions server;
  std::string record;      // --record: a file for a line a request
  std::string test_fault;  // --test-fault: a name whose drawing fails
};

// The usage text that --help prints and a bad command line gets.
extern const char* const service_usage;

// Reads the arguments after the program's name (argv[1] to argv[argc - 1]); nothing when one is
// unknown, lacks its value, or has a value out of its range.
std::optional<ServiceOptions> parse_service_options(int argc, const char* const* argv);

// "127.0.0.1:8765", "[::1]:8765": the address in numbers and the port, into server; false when
// the text is no such address.
bool parse_listen(std::string_view text, ServerOptions& server);

}  // namespace miaohui
