// http_download on WinINet, for the Windows build: the calls, arguments and flags of the
// download step by step, with the bounds that the program adds (time-outs, a deadline, a size
// cap) and a cancel that closes the request handle, which aborts a blocked send or read.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "net/http_client_internal.h"
#include "net/http_download.h"

namespace miaohui {
namespace {

constexpr char user_agent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr char accept_type[] = "Accept: */* \r\n";
constexpr char extra_headers[] = "Accept: */*\r\n\r\n";  // 15 bytes

constexpr DWORD canonical_room = 2084;
constexpr DWORD host_room = 256;
constexpr DWORD object_room = 2048;
constexpr DWORD credential_room = 128;

constexpr DWORD flags_http = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;  // 0x84000000
constexpr DWORD flags_https = flags_http | INTERNET_FLAG_SECURE;                  // 0x84800000

constexpr DWORD unannounced_chunk = 10240;
constexpr DWORD largest_chunk = 102400;

struct InternetCloser {
  void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
using UniqueInternet = std::unique_ptr<void, InternetCloser>;

// The process-wide client handle. Downloads run one at a time but not always on one thread.
struct ClientState {
  std::mutex lock;
  UniqueInternet handle;
  int open_count = 0;
};

ClientState& client_state() {
  static ClientState state;
  return state;
}

HINTERNET client_handle() {
  ClientState& state = client_state();
  std::scoped_lock guard(state.lock);
  return state.handle.get();
}

// The URL normalised without escaping, as InternetCanonicalizeUrlA gives it; empty on failure.
std::string canonical_url(const std::string& url) {
  std::string out(canonical_room, '\0');
  DWORD length = canonical_room;
  if (!InternetCanonicalizeUrlA(url.c_str(), out.data(), &length, ICU_NO_ENCODE)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) return {};
    out.assign(length, '\0');
    if (!InternetCanonicalizeUrlA(url.c_str(), out.data(), &length, ICU_NO_ENCODE)) return {};
  }
  out.resize(std::min<std::size_t>(length, out.size()));
  return out;
}

// The parts of a URL that a download uses, each within its room.
struct UrlParts {
  INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
  INTERNET_PORT port = 0;
  std::string host, object, user, password;
};

bool crack_url(const std::string& url, UrlParts& parts) {
  char host[host_room] = {};
  char object[object_room] = {};
  char user[credential_room] = {};
  char password[credential_room] = {};
  URL_COMPONENTSA components{};
  components.dwStructSize = sizeof components;
  components.lpszHostName = host;
  components.dwHostNameLength = host_room;
  components.lpszUrlPath = object;  // no room for the extra information: the query stays here
  components.dwUrlPathLength = object_room;
  components.lpszUserName = user;
  components.dwUserNameLength = credential_room;
  components.lpszPassword = password;
  components.dwPasswordLength = credential_room;
  if (!InternetCrackUrlA(url.c_str(), 0, 0, &components)) return false;
  parts.scheme = components.nScheme;
  parts.port = components.nPort;
  parts.host.assign(host, components.dwHostNameLength);
  parts.object.assign(object, components.dwUrlPathLength);
  parts.user.assign(user, components.dwUserNameLength);
  parts.password.assign(password, components.dwPasswordLength);
  return true;
}

// Content-Length read as the C library reads a number: blanks, a sign, digits; 0 otherwise.
// nullopt-like -1 when the query fails (absent, or longer than 31 characters).
long long announced_length(HINTERNET request) {
  char text[32] = {};
  DWORD length = sizeof text;
  if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr)) return -1;
  text[std::min<DWORD>(length, sizeof text - 1)] = '\0';
  errno = 0;
  const long long value = std::strtoll(text, nullptr, 10);
  return errno == ERANGE ? (value > 0 ? LLONG_MAX : -1) : value;
}

// The request handle of the running download, closed at most once: by the download when it
// ends, or earlier from another thread (the deadline, a cancel), which aborts a blocked call.
class RequestSlot {
 public:
  explicit RequestSlot(HINTERNET request) : request_(request) {}
  ~RequestSlot() { close(); }
  RequestSlot(const RequestSlot&) = delete;
  RequestSlot& operator=(const RequestSlot&) = delete;

  HINTERNET get() {
    std::scoped_lock guard(lock_);
    return request_;
  }
  void close() {
    std::scoped_lock guard(lock_);
    if (request_ != nullptr) InternetCloseHandle(request_);
    request_ = nullptr;
  }

 private:
  std::mutex lock_;
  HINTERNET request_;
};

// Closes the request when the deadline passes, unless the download has ended first.
class DeadlineWatch {
 public:
  DeadlineWatch(RequestSlot& slot, std::chrono::steady_clock::time_point deadline)
      : thread_([this, &slot, deadline] {
          std::unique_lock guard(lock_);
          if (!done_cv_.wait_until(guard, deadline, [this] { return done_; })) slot.close();
        }) {}
  ~DeadlineWatch() {
    {
      std::scoped_lock guard(lock_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }
  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

void set_timeout(HINTERNET handle, DWORD option, std::chrono::milliseconds value) {
  DWORD ms = static_cast<DWORD>(std::clamp<long long>(value.count(), 1, 0x7FFFFFFF));
  InternetSetOptionA(handle, option, &ms, sizeof ms);
}

// Steps 11 to 13: the body, read in chunks sized from the announced length.
Bytes read_body(RequestSlot& slot, const DownloadLimits& limits) {
  const long long announced = announced_length(slot.get());
  if (announced > 0 && static_cast<unsigned long long>(announced) > limits.max_body_bytes) return {};
  const DWORD chunk = announced > 0 ? static_cast<DWORD>(std::min<long long>(announced + 1, largest_chunk))
                                    : unannounced_chunk;
  std::vector<std::uint8_t> buffer;
  Bytes body;
  try {
    buffer.resize(chunk);
  } catch (const std::bad_alloc&) {
    return {};
  }
  for (;;) {
    // A read asks for what has arrived, at most a chunk: WinINet's reads wait until the whole
    // size has come, and one that fails then (a reset, a cancel, the deadline) gives back none
    // of the bytes it had taken in.
    HINTERNET request = slot.get();
    DWORD available = 0;
    if (request == nullptr || !InternetQueryDataAvailable(request, &available, 0, 0) || available == 0) break;
    DWORD got = 0;
    if (!InternetReadFile(request, buffer.data(), std::min(available, chunk), &got) || got == 0) break;
    if (got > limits.max_body_bytes - body.size()) return {};
    try {
      body.insert(body.end(), buffer.begin(), buffer.begin() + got);
    } catch (const std::bad_alloc&) {
      break;  // what arrived so far is the answer
    }
  }
  return body;
}

}  // namespace

bool http_client_open() {
  ClientState& state = client_state();
  std::scoped_lock guard(state.lock);
  if (state.handle) return true;
  state.handle.reset(InternetOpenA(user_agent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!state.handle) return false;
  ++state.open_count;
  return true;
}

void http_client_close() {
  ClientState& state = client_state();
  std::scoped_lock guard(state.lock);
  state.handle.reset();
}

bool http_client_is_open() {
  ClientState& state = client_state();
  std::scoped_lock guard(state.lock);
  return state.handle != nullptr;
}

int http_client_open_count() {
  ClientState& state = client_state();
  std::scoped_lock guard(state.lock);
  return state.open_count;
}

Bytes http_download(std::string_view url, const DownloadLimits& limits) {
  // 1. Nothing opens for an empty URL; a zero byte could not be handed over whole.
  if (url.empty() || url.find('\0') != std::string_view::npos) return {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);

  // 2-4. Normalise, split, choose the flags.
  const std::string canonical = canonical_url(std::string(url));
  UrlParts parts;
  if (canonical.empty() || !crack_url(canonical, parts)) return {};
  DWORD flags = 0;
  if (parts.scheme == INTERNET_SCHEME_HTTP) {
    flags = flags_http;
  } else if (parts.scheme == INTERNET_SCHEME_HTTPS) {
    flags = flags_https;
  } else {
    return {};
  }

  // 5-6. The client handle, then a connection of this download's own.
  if (!http_client_open()) return {};
  HINTERNET client = client_handle();
  UniqueInternet connection(InternetConnectA(client, parts.host.c_str(), parts.port, parts.user.c_str(),
                                             parts.password.c_str(), INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};

  // 7. The platform's proxy, no credentials of our own; results ignored.
  INTERNET_PROXY_INFO proxy{INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr};
  InternetSetOptionA(client, INTERNET_OPTION_PROXY, &proxy, sizeof proxy);
  char empty[] = "";
  InternetSetOptionA(connection.get(), INTERNET_OPTION_PROXY_USERNAME, empty, 1);
  InternetSetOptionA(connection.get(), INTERNET_OPTION_PROXY_PASSWORD, empty, 1);

  // 8-9. The request, its target cut before the fragment.
  const std::string object = parts.object.substr(0, parts.object.find('#'));
  const char* accept_types[] = {accept_type, nullptr};
  RequestSlot slot(HttpOpenRequestA(connection.get(), "GET", object.c_str(), "HTTP/1.0", nullptr, accept_types,
                                    flags, 0));
  if (slot.get() == nullptr) return {};
  set_timeout(slot.get(), INTERNET_OPTION_CONNECT_TIMEOUT, limits.connect_timeout);
  set_timeout(slot.get(), INTERNET_OPTION_SEND_TIMEOUT, limits.stall_time);
  set_timeout(slot.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, limits.stall_time);

  // 10-13 under the deadline.
  Bytes body;
  {
    DeadlineWatch watch(slot, deadline);
    HINTERNET request = slot.get();
    if (request == nullptr ||
        !HttpSendRequestA(request, extra_headers, static_cast<DWORD>(sizeof extra_headers - 1), nullptr, 0)) {
      return {};
    }
    body = read_body(slot, limits);
  }
  // 14. The request closes before the connection (members close in reverse order).
  slot.close();
  return body;
}

}  // namespace miaohui
