// fatal_probe REPORT MESSAGE CODE
// Calls fatal_error(MESSAGE, CODE) and plays the user: a watcher thread waits for the message
// box of this process, writes what it shows to REPORT (UTF-8 lines: caption, icon, text) and
// presses its OK button. The process then ends as fatal_error ends it.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "win32/fatal_error.h"
#include "winapi/text.h"

namespace {

constexpr int message_box_text_id = 0xFFFF;  // the static control that holds a message box's text

struct Found {
  HWND box = nullptr;
};

BOOL CALLBACK find_own_dialog(HWND window, LPARAM param) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  if (process == GetCurrentProcessId() && std::wstring(class_name) == L"#32770") {
    reinterpret_cast<Found*>(param)->box = window;
    return FALSE;
  }
  return TRUE;
}

std::wstring text_of(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

// The icon control shows the system's error icon when its icon is the shared IDI_ERROR.
bool shows_error_icon(HWND box) {
  HICON error = LoadIconW(nullptr, IDI_ERROR);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == error) return true;
  }
  return false;
}

void play_the_user(const std::string& report) {
  for (int attempt = 0; attempt < 600; ++attempt) {  // a minute at most
    Found found;
    EnumWindows(find_own_dialog, reinterpret_cast<LPARAM>(&found));
    if (found.box != nullptr && IsWindowVisible(found.box)) {
      std::ofstream out(miaohui::winapi::widen(report).c_str(), std::ios::binary);
      out << miaohui::winapi::narrow(text_of(found.box)) << '\n'
          << (shows_error_icon(found.box) ? "error icon" : "other icon") << '\n'
          << miaohui::winapi::narrow(text_of(GetDlgItem(found.box, message_box_text_id)));
      out.close();
      SendMessageW(GetDlgItem(found.box, IDOK), BM_CLICK, 0, 0);
      return;
    }
    Sleep(100);
  }
}

}  // namespace

int main() {
  // The arguments as UTF-16, whatever the code page: the message may be Chinese.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 4) return 2;
  const std::string report = miaohui::winapi::narrow(argv[1]);
  const std::string message = miaohui::winapi::narrow(argv[2]);
  const auto code = static_cast<std::int32_t>(std::wcstol(argv[3], nullptr, 10));
  LocalFree(argv);
  std::thread(play_the_user, report).detach();
  miaohui::set_fatal_error_report(&miaohui::win32::fatal_error_box());
  miaohui::fatal_error(message, code);
}
