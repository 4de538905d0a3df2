#include <windows.h>
#include <shellapi.h>

#include "desktop/links.h"
#include "winapi/system_library.h"
#include "winapi/text.h"

namespace miaohui {

// The shell opens url with the handler of its scheme; an open browser window titled
// "Microsoft Internet Explorer", if any, owns whatever the shell shows meanwhile.
void open_link(std::string_view url) {
  if (url.find('\0') != std::string_view::npos) return;  // could not be handed over unchanged
  const std::wstring wide = winapi::widen(url);
  HWND owner = FindWindowExW(nullptr, nullptr, nullptr, L"Microsoft Internet Explorer");
  winapi::com_on_this_thread();  // the shell may hand the link to a COM handler
  ShellExecuteW(owner, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace miaohui
