// http_download on WinINet, for the Windows build: the calls, arguments and flags of the
// download step by step, with the bounds that the program adds (time-outs, a deadline, a size
// cap) and a cancel. WinINet runs in its asynchronous mode: at the deadline or a cancel the
// downloading thread closes the request handle, with a call pending at most, never one under
// way, and returns the bytes so far at once.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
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

void set_timeout(HINTERNET handle, DWORD option, std::chrono::milliseconds value) {
  DWORD ms = static_cast<DWORD>(std::clamp<long long>(value.count(), 1, 0x7FFFFFFF));
  InternetSetOptionA(handle, option, &ms, sizeof ms);
}

struct Event {
  explicit Event(bool manual) : handle(CreateEventW(nullptr, manual, FALSE, nullptr)) {}
  ~Event() {
    if (handle != nullptr) CloseHandle(handle);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE handle;
};

// One request in WinINet's asynchronous mode. The downloading thread makes every call on the
// request handle; a call that cannot finish at once returns ERROR_IO_PENDING and WinINet reports
// its end through the status callback. At the end, the deadline or a cancel the downloading
// thread closes the handle, which WinINet documents as safe once a call has returned
// ERROR_IO_PENDING and no further call follows; a pending call then ends on its own. The
// request lives, with the buffer a pending read writes into, until WinINet reports the handle
// closed (INTERNET_STATUS_HANDLE_CLOSING).
struct Request {
  Request() : completed(false), cancelled(true) {}

  Event completed;  // a pending call has ended: its error in error
  Event cancelled;  // raised by the download's cancel
  std::atomic<DWORD> error{ERROR_SUCCESS};
  // What the calls write into, which a pending call may still do after the download has
  // returned.
  std::vector<std::uint8_t> buffer;
  DWORD available = 0;
  DWORD read = 0;
};

// Requests whose handles WinINet has not reported closed; the callback's context is the
// address of the shared pointer that keeps one alive.
std::atomic<int> requests_open{0};

void CALLBACK status_callback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length) {
  auto* keeper = reinterpret_cast<std::shared_ptr<Request>*>(context);
  if (keeper == nullptr) return;
  if (status == INTERNET_STATUS_REQUEST_COMPLETE && information != nullptr && length >= sizeof(INTERNET_ASYNC_RESULT)) {
    const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(information);
    (*keeper)->error = result->dwResult != 0 ? ERROR_SUCCESS : (result->dwError != 0 ? result->dwError : ERROR_INTERNET_INTERNAL_ERROR);
    SetEvent((*keeper)->completed.handle);
  } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
    delete keeper;  // the last callback of the handle
    --requests_open;
  }
}

// Waits for a pending call of request to end; false at the deadline or a cancel.
bool wait_for(Request& request, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  const DWORD ms = static_cast<DWORD>(std::clamp<long long>(left.count(), 0, 0x7FFFFFFE));
  HANDLE events[] = {request.completed.handle, request.cancelled.handle};
  return WaitForMultipleObjects(2, events, FALSE, ms) == WAIT_OBJECT_0 && request.error == ERROR_SUCCESS;
}

// A call on the request: true when it ended well, at once or after pending.
template <typename Call>
bool call(Request& request, HINTERNET handle, std::chrono::steady_clock::time_point deadline, Call&& make_call) {
  if (WaitForSingleObject(request.cancelled.handle, 0) == WAIT_OBJECT_0) return false;
  request.error = ERROR_SUCCESS;
  ResetEvent(request.completed.handle);
  if (make_call(handle)) return true;
  return GetLastError() == ERROR_IO_PENDING && wait_for(request, deadline);
}

// Steps 10 to 13: the request sent, the body read in chunks sized from the announced length.
// True when the body is too large to be the answer.
bool exchange(Request& request, HINTERNET handle, const DownloadLimits& limits,
              std::chrono::steady_clock::time_point deadline, Bytes& body) {
  if (!call(request, handle, deadline, [](HINTERNET h) {
        return HttpSendRequestA(h, extra_headers, static_cast<DWORD>(sizeof extra_headers - 1), nullptr, 0);
      })) {
    return false;
  }
  const long long announced = announced_length(handle);
  if (announced > 0 && static_cast<unsigned long long>(announced) > limits.max_body_bytes) return true;
  const DWORD chunk = announced > 0 ? static_cast<DWORD>(std::min<long long>(announced + 1, largest_chunk))
                                    : unannounced_chunk;
  try {
    request.buffer.resize(chunk);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (;;) {
    // A read asks for what has arrived, at most a chunk: WinINet's reads wait until the whole
    // size has come, and one that fails then (a reset, the receive time-out) gives back none of
    // the bytes it had taken in. A query that pends is asked again once it has ended.
    const auto query = [&request](HINTERNET h) { return InternetQueryDataAvailable(h, &request.available, 0, 0); };
    request.available = 0;
    if (!call(request, handle, deadline, query)) return false;
    if (request.available == 0 && !call(request, handle, deadline, query)) return false;
    if (request.available == 0) return false;  // the body is complete
    const DWORD wanted = std::min(request.available, chunk);
    request.read = 0;
    if (!call(request, handle, deadline, [&request, wanted](HINTERNET h) {
          return InternetReadFile(h, request.buffer.data(), wanted, &request.read);
        })) {
      return false;
    }
    const DWORD got = request.read;
    if (got == 0) return false;
    if (got > limits.max_body_bytes - body.size()) return true;
    try {
      body.insert(body.end(), request.buffer.begin(), request.buffer.begin() + got);
    } catch (const std::bad_alloc&) {
      return false;  // what arrived so far is the answer
    }
  }
}

}  // namespace

bool http_client_open() {
  ClientState& state = client_state();
  std::scoped_lock guard(state.lock);
  if (state.handle) return true;
  // Asynchronous, so that a download can be cancelled by closing its request handle.
  state.handle.reset(InternetOpenA(user_agent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, INTERNET_FLAG_ASYNC));
  if (!state.handle) return false;
  InternetSetStatusCallbackA(state.handle.get(), &status_callback);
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

  // 8-9. The request, its target cut before the fragment, with its state as the context of
  // its status callbacks.
  const std::string object = parts.object.substr(0, parts.object.find('#'));
  const char* accept_types[] = {accept_type, nullptr};
  std::shared_ptr<Request> request;
  std::unique_ptr<std::shared_ptr<Request>> keeper;
  try {
    request = std::make_shared<Request>();
    keeper = std::make_unique<std::shared_ptr<Request>>(request);
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (request->completed.handle == nullptr || request->cancelled.handle == nullptr) return {};
  HINTERNET handle = HttpOpenRequestA(connection.get(), "GET", object.c_str(), "HTTP/1.0", nullptr, accept_types, flags,
                                      reinterpret_cast<DWORD_PTR>(keeper.get()));
  if (handle == nullptr) return {};
  keeper.release();  // the callback of the handle's closing frees it
  ++requests_open;
  set_timeout(handle, INTERNET_OPTION_CONNECT_TIMEOUT, limits.connect_timeout);
  set_timeout(handle, INTERNET_OPTION_SEND_TIMEOUT, limits.stall_time);
  set_timeout(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, limits.stall_time);

  // 10-13, until the end, the deadline or a cancel.
  if (cancel != nullptr) {
    cancel->set_wake([request] { SetEvent(request->cancelled.handle); });
    if (cancel->raised()) SetEvent(request->cancelled.handle);
  }
  Bytes body;
  if (exchange(*request, handle, limits, deadline, body)) body.clear();  // too large
  if (cancel != nullptr) cancel->set_wake({});  // waits for a wake that is running

  // 14. The request closes here, on the thread that made every call on it; a call still
  // pending ends on its own. The connection closes after it.
  InternetCloseHandle(handle);
  return body;
}

int http_requests_open() { return requests_open; }

}  // namespace miaohui
