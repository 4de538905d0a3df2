// A body whose memory runs out gives empty Bytes, never the part that fitted. This test
// program's own operator new refuses large blocks on a thread that asks it to (the download
// runs on the test's thread, the server on its own).
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "net/download_fixture.h"

namespace {

thread_local std::size_t largest_block = std::numeric_limits<std::size_t>::max();

}  // namespace

void* operator new(std::size_t size) {
  if (size > largest_block) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace miaohui::test {
namespace {

using BodyMemoryTest = DownloadTest;

TEST_F(BodyMemoryTest, ABodyWithoutMemoryGivesEmptyBytes) {
  const std::string body = pattern(1 << 20);
  struct Case {
    const char* name;
    std::string reply;
  };
  const Case cases[] = {
      {"announced: the buffer is taken at once", response_with_length("HTTP/1.0 200 OK", body)},
      {"unannounced: the buffer grows until it cannot", response("HTTP/1.0 200 OK", {}, body)},
  };
  for (const Case& c : cases) {
    TestServer server([&](const std::string&) { return Reply{c.reply}; });
    const std::string url = server.url("/picture");
    largest_block = 256 * 1024;
    const Bytes got = http_download(url);
    largest_block = std::numeric_limits<std::size_t>::max();
    EXPECT_TRUE(got.empty()) << c.name << ": " << got.size() << " bytes";
  }
  // With memory to spare the same answers come whole.
  TestServer server([&](const std::string&) { return Reply{response("HTTP/1.0 200 OK", {}, body)}; });
  EXPECT_EQ(http_download(server.url("/picture")).size(), body.size());
}

}  // namespace
}  // namespace miaohui::test
