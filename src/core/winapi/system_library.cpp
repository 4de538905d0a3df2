#include "winapi/system_library.h"

#include <objbase.h>

namespace miaohui::winapi {

FARPROC system_function(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (module == nullptr) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) module = LoadLibraryW(library);  // Windows 7 without KB2533623
  return module ? GetProcAddress(module, name) : nullptr;
}

bool com_on_this_thread() {
  thread_local bool started = false;
  if (started) return true;
  using CoInitializeExFunction = HRESULT(WINAPI*)(LPVOID, DWORD);
  const auto initialize = system_function_as<CoInitializeExFunction>(L"ole32.dll", "CoInitializeEx");
  if (initialize == nullptr) return false;
  // S_FALSE: COM was already running on the thread; RPC_E_CHANGED_MODE: in another apartment,
  // which serves as well.
  const HRESULT result = initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  started = SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
  return started;
}

}  // namespace miaohui::winapi
