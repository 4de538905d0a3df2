// road/jpeg: one click's road from URL to pixels (build_request_url, http_download from a
// loopback server, decode); road/baseline: a bare libcurl GET of the same bytes and the bare
// libjpeg decode. Both reach the server as their HTTP proxy, so that it can take any free port
// while the host slot stays a name fixed at build time.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <string>

#include "inputs.h"
#include "net/http_download.h"
#include "picture/decode.h"
#include "reference.h"
#include "request/request_url.h"
#include "support/loopback_server.h"

namespace miaohui::bench {
namespace {

// Answers every connection with the same JPEG, HTTP/1.0 style, then closes it; set up once
// as the proxy of every download of the process.
class RoadServer {
 public:
  RoadServer()
      : answer_(answer_of(make_jpeg(1000, 750, 85))),
        listener_([this](test::Connection& connection) { serve(connection); }) {
    test::proxy_downloads_through(listener_.origin());
  }

 private:
  static std::string answer_of(const Bytes& jpeg) {
    return test::response("HTTP/1.0 200 OK",
                          {"Content-Type: image/jpeg", "Content-Length: " + std::to_string(jpeg.size())},
                          std::string(jpeg.begin(), jpeg.end()));
  }
  void serve(test::Connection& connection) {
    connection.read_request(std::chrono::seconds(5));
    connection.send(answer_);
  }

  const std::string answer_;
  test::LoopbackListener listener_;  // last: it stops before the answer goes
};

void start_server() { static RoadServer server; }

void road_jpeg(benchmark::State& state) {
  start_server();
  const PictureKind& kind = *find_picture_kind("按钮13");
  for (auto _ : state) {
    const std::string url = build_request_url(kind, "张三", 2);
    const Bytes body = http_download(url);
    const Image image = decode_jpeg(body);
    if (image.empty()) return state.SkipWithError("no picture");
    benchmark::DoNotOptimize(image.rgba.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000 * 750);
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  auto* body = static_cast<Bytes*>(out);
  body->insert(body->end(), data, data + size * count);
  return size * count;
}

void road_baseline(benchmark::State& state) {
  start_server();
  const std::string url = "http://" MIAOHUI_BENCH_HOST "/zb/fc/toutu.php?id=3&name=x";
  std::vector<std::uint8_t> rgba;
  for (auto _ : state) {
    Bytes body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (libjpeg_decode(body, rgba) == 0) return state.SkipWithError("no picture");
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000 * 750);
}

// Wall time is what a person waits for; the CPU column counts every thread of the process (the
// server's too, alike for both), which a busy machine disturbs far less.
BENCHMARK(road_jpeg)->Name("road/jpeg")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(road_baseline)->Name("road/baseline")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace miaohui::bench
