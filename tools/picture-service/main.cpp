// picture-service: a stand-in for the picture services behind the host slots. It answers a
// GET of any picture kind's request URL with a picture drawn for that request.
#include <QGuiApplication>

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "access_log.h"
#include "etag.h"
#include "http_server.h"
#include "pictures.h"
#include "service_request.h"
#include "service_routes.h"
#include "web_page.h"

namespace {

// Deleter for the record file's unique_ptr; unique_ptr never calls it while empty, so fclose only
// ever sees an opened file.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

constexpr const char* error_page =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%d</title></head>\n"
    "<body><h1>%d</h1><p>这里没有图片。No picture here.</p></body></html>\n";

// Builds the error page with the status in both the title and the heading, truncated to fit 512
// bytes; the empty fourth and fifth fields leave out an ETag and a Cache-Control, as their places
// in the picture answer show.
miaohui::Answer page(int status) {
  char text[512];
  std::snprintf(text, sizeof text, error_page, status, status);
  return {status, "text/html; charset=utf-8", text, "", ""};
}

// Hashes the picture's bytes through a view, without copying them into a string.
std::string etag_of(const std::vector<std::uint8_t>& bytes) {
  return miaohui::strong_etag(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A request's answer never changes, so caches may keep it for a day.
constexpr const char* picture_cache_control = "public, max-age=86400";

miaohui::Answer health() { return {200, "text/plain; charset=utf-8", "ok\n", "", "no-store"}; }

}  // namespace

// Exits 0 after help, 2 on bad options, 1 when the record file or the address cannot be opened or
// the loop fails.
int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(miaohui::service_usage, stdout);
    return 0;
  }
  const std::optional<miaohui::ServiceOptions> options = miaohui::parse_service_options(argc, argv);
  if (!options) {
    std::fputs(miaohui::service_usage, stderr);
    return 2;
  }

  // The stop signals are blocked in every thread and taken by sigwait below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // Blocked before QGuiApplication and the server start any thread, since new threads inherit the
  // mask; otherwise SIGINT could land on a worker instead of the sigwait. With SIGPIPE ignored,
  // writing to a client that has gone returns EPIPE instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Room for every connection the table may hold, as far as the hard limit allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    // 64 descriptors spare beyond the connections: with max_connections 1000 and a hard limit of
    // 4096, the soft limit becomes 1064; with a hard limit of 1024, it becomes 1024.
    const rlim_t wanted = options->server.max_connections + 64;
    if (files.rlim_cur < wanted) {
      files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, files.rlim_max);
      setrlimit(RLIMIT_NOFILE, &files);
    }
  }

  miaohui::set_test_fault(options->test_fault);
  // Must come before the QGuiApplication is made, so that drawing needs no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);

  std::unique_ptr<std::FILE, FileCloser> record;
  if (!options->record.empty()) {
    record.reset(std::fopen(options->record.c_str(), "a"));
    if (!record) {
      std::fprintf(stderr, "picture-service: cannot open %s: %s\n", options->record.c_str(), std::strerror(errno));
      return 1;
    }
  }
  std::mutex output;

  miaohui::Handlers handlers;
  // Answered on the event loop, without drawing: all but a picture kind's target.
  handlers.quick = [](const miaohui::RequestHead& head) -> std::optional<miaohui::Answer> {
    const miaohui::Route route = miaohui::route_target(head.target, miaohui::web_files());
    switch (route.kind) {
      case miaohui::Route::Kind::health: return health();
      case miaohui::Route::Kind::web_file: return miaohui::web_page(route.web_file);
      case miaohui::Route::Kind::picture: return std::nullopt;
      case miaohui::Route::Kind::none: break;
    }
    return page(404);
  };
  // An exception while drawing becomes a 500 page, with the target written to stderr.
  handlers.slow = [](const miaohui::RequestHead& head) {
    const auto request = miaohui::read_request_target(head.target);
    if (!request) return page(404);
    miaohui::Picture picture;
    try {
      picture = miaohui::make_picture(*request);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "picture-service: %s: %s\n", miaohui::printable(head.target).c_str(), e.what());
      return page(500);
    }
    return miaohui::Answer{200, picture.content_type,
                           std::string(reinterpret_cast<const char*>(picture.bytes.data()), picture.bytes.size()),
                           etag_of(picture.bytes), picture_cache_control};
  };
  handlers.error = page;
  // One tab-separated line per request, "-" for a missing host, flushed at once so the file stays
  // whole if the process is killed.
  handlers.received = [&](const miaohui::RequestHead& head) {
    if (!record) return;
    std::fprintf(record.get(), "%s\t%s\n", miaohui::printable(head.target).c_str(),
                 head.host.empty() ? "-" : miaohui::printable(head.host).c_str());
    std::fflush(record.get());
  };
  handlers.log = [&](const std::string& line) {
    // The same mutex guards the final "stopped" line, so log lines and that line never interleave.
    std::lock_guard lock(output);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };

  miaohui::HttpServer server(options->server, handlers);
  if (!server.listen()) {
    const auto& s = options->server;
    // Brackets an IPv6 literal: address "::1" and port 8765 print as "[::1]:8765".
    std::fprintf(stderr, "picture-service: cannot listen on %s%s%s:%d: %s\n", s.address.find(':') != std::string::npos ? "[" : "",
                 s.address.c_str(), s.address.find(':') != std::string::npos ? "]" : "", s.port, std::strerror(errno));
    return 1;
  }
  std::printf("picture-service: listening on %s\n", server.bound_address().c_str());
  std::fflush(stdout);

  bool loop_ok = true;
  std::thread loop([&] {
    loop_ok = server.run();
    // Without this signal, main would wait in sigwait forever after the loop had ended.
    if (!loop_ok) kill(getpid(), SIGTERM);  // wake the main thread
  });
  int signal_number = 0;
  // loop_ok is read only after join, so the loop thread's write to it is finished by then.
  sigwait(&stop_signals, &signal_number);
  server.stop();
  loop.join();
  {
    std::lock_guard lock(output);
    std::printf("picture-service: stopped\n");
    std::fflush(stdout);
  }
  return loop_ok ? 0 : 1;
}
