// The fatal-error report of the Windows build.
#include <windows.h>

#include "app/fatal_error.h"
#include "net/http_download.h"
#include "winapi/text.h"

namespace miaohui {

// A message box with no owner that any thread may show; after it the process ends at once,
// without the destructors of a half-failed program, with exit code -1 (0xFFFFFFFF).
void fatal_error(std::string_view message, std::int32_t code) {
  const std::wstring text = winapi::widen(fatal_error_text(message, code));
  MessageBoxW(nullptr, text.c_str(), L"错误", MB_ICONERROR | MB_OK);
  http_client_close();
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace miaohui
