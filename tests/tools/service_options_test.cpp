/*
 * Checks the service's command-line parser: with no options every setting takes its default, each
 * option sets its own field, and the last of --listen and --port decides the address. It then
 * feeds a list of malformed or unknown arguments, each of which must make the parser return no
 * options.
 */
#include "service_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace miaohui {
namespace {

// Puts a program name before the arguments as argv[0], the way main receives them; args is taken
// by value, so the caller's list is left alone.
std::optional<ServiceOptions> parse(std::vector<const char*> args) {
  args.insert(args.begin(), "picture-service");
  return parse_service_options(static_cast<int>(args.size()), args.data());
}

TEST(ServiceOptions, EachOptionSetsItsValueAndTheRestKeepTheirDefaults) {
  const auto none = parse({});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->server.address, "127.0.0.1");
  EXPECT_EQ(none->server.port, 8765);
  // The default worker count follows the machine's core count, but is at least 1, since
  // hardware_concurrency may report 0.
  EXPECT_EQ(none->server.workers, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  EXPECT_EQ(none->server.max_connections, 1024u);
  EXPECT_EQ(none->server.timeout_ms, 10000);
  EXPECT_EQ(none->record, "");

  const auto all = parse({"--listen", "[::1]:80", "--delay-ms", "5", "--record", "r.txt", "--workers", "8",
                          "--max-connections", "10", "--timeout-ms", "250", "--test-fault", "boom"});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->server.address, "::1");
  EXPECT_EQ(all->server.port, 80);
  EXPECT_EQ(all->server.delay_ms, 5);
  EXPECT_EQ(all->record, "r.txt");
  EXPECT_EQ(all->server.workers, 8);
  EXPECT_EQ(all->server.max_connections, 10u);
  EXPECT_EQ(all->server.timeout_ms, 250);
  EXPECT_EQ(all->test_fault, "boom");

  // --port after --listen sets the port and also puts the address back to the default loopback
  // one.
  const auto port = parse({"--listen", "0.0.0.0:1", "--port", "0"});
  ASSERT_TRUE(port);
  EXPECT_EQ(port->server.address, "127.0.0.1") << "the last of --listen and --port wins";
  EXPECT_EQ(port->server.port, 0);
}

TEST(ServiceOptions, BadValuesAndUnknownOptionsAreRefused) {
  // The cases are a missing value, values out of range (ports above 65535, workers outside 1 to
  // 64, delays above 600000), a host name, a missing port or an empty port, an IPv6 address
  // without brackets, an IPv4 address inside brackets, an unknown option and -h.
  const std::vector<std::vector<const char*>> bad = {
      {"--port"},          {"--port", "65536"},   {"--port", "8a"},        {"--port", ""},
      {"--workers", "0"},  {"--workers", "65"},   {"--timeout-ms", "0"},   {"--max-connections", "-1"},
      {"--delay-ms", "600001"}, {"--listen", "localhost:80"}, {"--listen", "1.2.3.4"}, {"--listen", "::1:80"},
      {"--listen", "[1.2.3.4]:80"}, {"--listen", "1.2.3.4:"}, {"--bogus", "1"}, {"-h"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(std::string(args.front()) + " " + (args.size() > 1 ? args[1] : ""));
    EXPECT_FALSE(parse(args));
  }
}

}  // namespace
}  // namespace miaohui
