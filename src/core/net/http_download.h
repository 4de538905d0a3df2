#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>

#include "common/bytes.h"

namespace miaohui {

// Bounds of one download. The program always uses the defaults; tests shorten them.
struct DownloadLimits {
  std::chrono::seconds connect_timeout{60};
  // The whole exchange, connect to last byte; past it the bytes so far are the answer.
  std::chrono::milliseconds deadline{std::chrono::seconds{120}};
  std::chrono::seconds stall_time{60};       // a body slower than stall_bytes per second this long is cut off
  long stall_bytes_per_second = 1;
  std::size_t max_body_bytes = std::size_t{64} << 20;  // larger bodies give empty Bytes
  long max_redirects = 10;
};

// Lets another thread end a download early. Once raised it stays raised: a download handed
// a raised cancel returns at once.
class DownloadCancel {
 public:
  // Safe from any thread; the running download returns within milliseconds.
  void raise();
  bool raised() const;

  // For http_download: the call that wakes the running transfer, or none.
  void set_wake(std::function<void()> wake);

 private:
  mutable std::mutex mutex_;
  bool raised_ = false;
  std::function<void()> wake_;
};

// One HTTP/1.0 GET of url, redirects followed; the body of the final response (any
// status), the bytes so far when the connection drops or stalls within the body, the
// deadline passes or cancel is raised, empty Bytes on any other failure. Only http and https
// URLs with a host under 256 characters and a path with query under 2048 are fetched.
// Blocking; use from one thread at a time. POSIX: libcurl, loaded at the first download
// (http_download_curl.cpp); Windows: WinINet (http_download_wininet.cpp).
Bytes http_download(std::string_view url, const DownloadLimits& limits = {}, DownloadCancel* cancel = nullptr);

// Closes the process-wide HTTP client, if open. Called once at the end of the program.
void http_client_close();

}  // namespace miaohui
