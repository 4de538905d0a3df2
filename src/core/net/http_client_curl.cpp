/*
 * Loads libcurl at run time with dlopen and fills a table of its functions, then tracks whether
 * the process-wide client is open under one mutex. curl_api loads the library on its first call
 * only. http_client_open runs curl_global_init when the client is not open, and http_client_close
 * runs curl_global_cleanup when it is, so the two can alternate.
 */
#include <dlfcn.h>

#include <mutex>

#include "net/http_client_internal.h"
#include "net/http_download.h"

namespace miaohui {
namespace {

// Downloads run one at a time, but not always on the same thread, so the state is locked.
struct ClientState {
  std::mutex lock;
  bool open = false;
  // Only ever incremented, by each successful open: an open, a close and another open leave it at
  // 2.
  int open_count = 0;
};

ClientState& client_state() {
  static ClientState state;
  return state;
}

template <class Function>
bool look_up(void* library, const char* name, Function& function) {
  // dlsym gives a void*, which is cast to the exact function-pointer type of the table entry.
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// The table filled from the library, or nullptr. The library stays loaded to the end.
const CurlApi* load_curl() {
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static CurlApi api;
  // The && chain stops at the first missing name; the whole table is then refused and nullptr
  // returned.
  const bool complete =
      look_up(library, "curl_global_init", api.global_init) &&
      look_up(library, "curl_global_cleanup", api.global_cleanup) &&
      look_up(library, "curl_easy_init", api.easy_init) && look_up(library, "curl_easy_setopt", api.easy_setopt) &&
      look_up(library, "curl_easy_getinfo", api.easy_getinfo) &&
      look_up(library, "curl_easy_cleanup", api.easy_cleanup) &&
      look_up(library, "curl_slist_append", api.slist_append) &&
      look_up(library, "curl_slist_free_all", api.slist_free_all) && look_up(library, "curl_url", api.url) &&
      look_up(library, "curl_url_cleanup", api.url_cleanup) && look_up(library, "curl_url_get", api.url_get) &&
      look_up(library, "curl_url_set", api.url_set) && look_up(library, "curl_free", api.free) &&
      look_up(library, "curl_multi_init", api.multi_init) &&
      look_up(library, "curl_multi_cleanup", api.multi_cleanup) &&
      look_up(library, "curl_multi_add_handle", api.multi_add_handle) &&
      look_up(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
      look_up(library, "curl_multi_perform", api.multi_perform) &&
      look_up(library, "curl_multi_poll", api.multi_poll) &&
      look_up(library, "curl_multi_wakeup", api.multi_wakeup) &&
      look_up(library, "curl_multi_info_read", api.multi_info_read);
  return complete ? &api : nullptr;
}

}  // namespace

const CurlApi* curl_api() {
  // A function-local static is initialised once, even with concurrent callers, and a failed load
  // is kept too, so later calls get nullptr without trying dlopen again.
  static const CurlApi* const api = load_curl();
  return api;
}

bool http_client_open() {
  ClientState& state = client_state();
  std::scoped_lock guard(state.lock);
  if (state.open) return true;
  const CurlApi* curl = curl_api();
  // On failure open stays false, so the next call tries global_init again.
  if (curl == nullptr || curl->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
  state.open = true;
  ++state.open_count;
  return true;
}

void http_client_close() {
  ClientState& state = client_state();
  std::scoped_lock guard(state.lock);
  if (!state.open) return;
  // Reaching here means open was set, which happens only after curl_api returned a non-null table.
  curl_api()->global_cleanup();
  state.open = false;
}

bool http_client_is_open() {
  ClientState& state = client_state();
  std::scoped_lock guard(state.lock);
  return state.open;
}

int http_client_open_count() {
  ClientState& state = client_state();
  std::scoped_lock guard(state.lock);
  return state.open_count;
}

}  // namespace miaohui
