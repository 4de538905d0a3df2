#pragma once

#ifndef _WIN32  // the Windows build's client is WinINet
#include <curl/curl.h>
#endif

namespace miaohui {

#ifndef _WIN32
// libcurl's functions, looked up in the library loaded at the first download rather than at
// start-up: it brings some twenty libraries of its own (TLS, Kerberos, LDAP, SSH ...), whose
// loading and relocation took more time than everything else the welcome window needs.
struct CurlApi {
  CURLcode (*global_init)(long flags);
  void (*global_cleanup)();
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* easy);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
  CURLU* (*url)();
  void (*url_cleanup)(CURLU* url);
  CURLUcode (*url_get)(const CURLU* url, CURLUPart what, char** part, unsigned int flags);
  CURLUcode (*url_set)(CURLU* url, CURLUPart what, const char* part, unsigned int flags);
  void (*free)(void* p);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM* multi);
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned int extra_count, int timeout_ms, int* ready);
  CURLMcode (*multi_wakeup)(CURLM* multi);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
};

// Loads libcurl once (later calls return the same table); nullptr when it cannot be loaded
// or lacks one of the functions, in which case every download gives nothing.
const CurlApi* curl_api();
#endif

// The process-wide HTTP client behind http_download, opened by the first download that
// needs it. Internal to the net folder and its tests.

// Opens the client unless it is open already; false when libcurl cannot be initialised,
// in which case the next download tries again.
bool http_client_open();

// Whether the client is open now, and how many times it has been opened in this process.
bool http_client_is_open();
int http_client_open_count();

#ifdef _WIN32
// Request handles of downloads that WinINet has not yet reported closed: a cancelled download
// returns at once, and its handle goes when a call still pending on it has ended.
int http_requests_open();
#endif

}  // namespace miaohui
