// The Windows program: start-up in the executable's folder, the welcome window, the loop.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>

#include "net/http_download.h"
#include "win32/app_window.h"
#include "win32/fatal_error.h"
#include "win32/win32_windows.h"

namespace {

void enter_executable_folder() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return;
  path.resize(length);
  const auto slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return;
  path.resize(slash == 0 || (slash == 2 && path[1] == L':') ? slash + 1 : slash);
  SetCurrentDirectoryW(path.c_str());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  miaohui::set_fatal_error_report(&miaohui::win32::fatal_error_box());
  enter_executable_folder();
  // The common controls of the manifest (version 6, in the system's look).
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  {
    miaohui::win32::Win32Windows windows;
    if (!miaohui::win32::AppWindow::register_classes(instance) || !windows.load_window(miaohui::WindowId::welcome)) {
      miaohui::fatal_error("载入启动窗口失败", 0);
    }
    windows.message_loop();
  }
  miaohui::http_client_close();
  return 0;
}
