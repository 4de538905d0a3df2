// http_download on WinINet, for the Windows build: the calls, arguments and flags of the
// download step by step, with the bounds that the program adds (time-outs, a deadline, a size
// cap) and a cancel. At the deadline or a cancel the waiting thread closes the request handle and
// returns the bytes so far at once.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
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

// No cache; no cookie store of the signed-in user's, so that the request on the wire is the
// same on every machine; no dialog of WinINet's own (a cookie prompt, proxy credentials) while
// the windows wait: an answer that asks for credentials is a body like any other.
constexpr DWORD flags_http = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                             INTERNET_FLAG_NO_UI;                // 0x84080200
constexpr DWORD flags_https = flags_http | INTERNET_FLAG_SECURE;  // 0x84880200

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
// -1 when the query fails (no such header, or one longer than 31 characters).
long long announced_length(HINTERNET request) {
  char text[32] = {};
  DWORD length = sizeof text;
  if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr)) return -1;
  text[std::min<DWORD>(length, sizeof text - 1)] = '\0';
  errno = 0;
  const long long value = std::strtoll(text, nullptr, 10);
  return errno == ERANGE ? (value > 0 ? LLONG_MAX : -1) : value;
}

// The request handle of the running download, closed at most once: by the waiting thread when
// the download ends, is cancelled or reaches its deadline. The transfer thread takes the handle
// afresh for each call, so that it stops at its next call once the handle is closed.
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

void set_timeout(HINTERNET handle, DWORD option, std::chrono::milliseconds value) {
  DWORD ms = static_cast<DWORD>(std::clamp<long long>(value.count(), 1, 0x7FFFFFFF));
  InternetSetOptionA(handle, option, &ms, sizeof ms);
}

// One exchange, shared by the thread that waits for it and the thread that makes its blocking
// calls. Wine's WinINet does not wake a call blocked in a receive when its request handle is
// closed, so at the deadline or a cancel the waiting thread closes the request and returns the
// bytes so far without waiting for that call; the transfer thread ends when the call returns
// (at the receive time-out at the latest), and the last owner closes the handles.
struct Transfer {
  Transfer(UniqueInternet opened_connection, HINTERNET request)
      : connection(std::move(opened_connection)), slot(request) {}

  UniqueInternet connection;  // declared first, so closed after the request
  RequestSlot slot;
  std::mutex lock;
  std::condition_variable changed;
  Bytes body;
  bool finished = false;
  bool too_large = false;
  bool cancelled = false;
  bool abandoned = false;  // the caller has returned: nothing more is appended
};

// Steps 11 to 13: the body, read in chunks sized from the announced length.
void read_body(Transfer& transfer, const DownloadLimits& limits) {
  const long long announced = announced_length(transfer.slot.get());
  if (announced > 0 && static_cast<unsigned long long>(announced) > limits.max_body_bytes) {
    std::scoped_lock guard(transfer.lock);
    transfer.too_large = true;
    return;
  }
  const DWORD chunk = announced > 0 ? static_cast<DWORD>(std::min<long long>(announced + 1, largest_chunk))
                                    : unannounced_chunk;
  std::vector<std::uint8_t> buffer;
  try {
    buffer.resize(chunk);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (;;) {
    // A read asks for what has arrived, at most a chunk: WinINet's reads wait until the whole
    // size has come, and one that fails then (a reset, the receive time-out) gives back none of
    // the bytes it had taken in.
    HINTERNET request = transfer.slot.get();
    DWORD available = 0;
    if (request == nullptr || !InternetQueryDataAvailable(request, &available, 0, 0) || available == 0) return;
    DWORD got = 0;
    if (!InternetReadFile(request, buffer.data(), std::min(available, chunk), &got) || got == 0) return;
    std::scoped_lock guard(transfer.lock);
    if (transfer.abandoned) return;
    if (got > limits.max_body_bytes - transfer.body.size()) {
      transfer.too_large = true;
      return;
    }
    try {
      transfer.body.insert(transfer.body.end(), buffer.begin(), buffer.begin() + got);
    } catch (const std::bad_alloc&) {
      return;  // what arrived so far is the answer
    }
  }
}

// Steps 10 to 13 on the transfer thread.
void run_transfer(const std::shared_ptr<Transfer>& transfer, const DownloadLimits& limits) {
  HINTERNET request = transfer->slot.get();
  if (request != nullptr &&
      HttpSendRequestA(request, extra_headers, static_cast<DWORD>(sizeof extra_headers - 1), nullptr, 0)) {
    read_body(*transfer, limits);
  }
  {
    std::scoped_lock guard(transfer->lock);
    transfer->finished = true;
  }
  transfer->changed.notify_all();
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

Bytes http_download(std::string_view url, const DownloadLimits& limits, DownloadCancel* cancel) {
  // 1. Nothing opens for an empty URL; a zero byte could not be handed over whole.
  if (url.empty() || url.find('\0') != std::string_view::npos) return {};
  if (cancel != nullptr && cancel->raised()) return {};
  const auto deadline = std::chrono::steady_clock::now() + limits.deadline;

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
  HINTERNET request =
      HttpOpenRequestA(connection.get(), "GET", object.c_str(), "HTTP/1.0", nullptr, accept_types, flags, 0);
  if (request == nullptr) return {};
  set_timeout(request, INTERNET_OPTION_CONNECT_TIMEOUT, limits.connect_timeout);
  set_timeout(request, INTERNET_OPTION_SEND_TIMEOUT, limits.stall_time);
  set_timeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, limits.stall_time);
  const auto transfer = std::make_shared<Transfer>(std::move(connection), request);

  // 10-13 on a thread of their own, this one waiting for the end, the deadline or a cancel.
  if (cancel != nullptr) {
    cancel->set_wake([transfer] {
      {
        std::scoped_lock guard(transfer->lock);
        transfer->cancelled = true;
      }
      transfer->changed.notify_all();
    });
    if (cancel->raised()) {
      std::scoped_lock guard(transfer->lock);
      transfer->cancelled = true;
    }
  }
  Bytes body;
  try {
    std::thread([transfer, limits] { run_transfer(transfer, limits); }).detach();
    std::unique_lock guard(transfer->lock);
    transfer->changed.wait_until(guard, deadline, [&] { return transfer->finished || transfer->cancelled; });
    transfer->abandoned = true;
    if (!transfer->too_large) body = std::move(transfer->body);
  } catch (const std::system_error&) {
    // No thread could be had: nothing was sent.
  }
  if (cancel != nullptr) cancel->set_wake({});  // waits for a wake that is running

  // 14. The request closes here, from the waiting thread, which also aborts a call still under
  // way where the platform allows; the connection closes with the last owner.
  transfer->slot.close();
  return body;
}

}  // namespace miaohui
