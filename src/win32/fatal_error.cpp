#include "win32/fatal_error.h"

#include <windows.h>

#include "net/http_download.h"
#include "winapi/text.h"

namespace miaohui::win32 {

namespace {

class Win32FatalErrorBox final : public FatalErrorReport {
 public:
  // After the box the process ends at once, without the destructors of a half-failed program.
  [[noreturn]] void report(std::string_view message, std::int32_t code) override {
    const std::wstring text = winapi::widen(fatal_error_text(message, code));
    MessageBoxW(nullptr, text.c_str(), L"错误", MB_ICONERROR | MB_OK);
    http_client_close();
    ExitProcess(static_cast<UINT>(-1));
  }
};

}  // namespace

FatalErrorReport& fatal_error_box() {
  static Win32FatalErrorBox box;
  return box;
}

}  // namespace miaohui::win32
