// The fatal-error report of the Windows build, shown for real by a probe program under Wine:
// the message box's caption, icon and text, and the exit code once OK is pressed.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/fatal_error.h"
#include "winapi/handles.h"
#include "winapi/text.h"

namespace miaohui {
namespace {

// What the probe process left behind: its exit code, and the lines it wrote to the report file.
struct Shown {
  DWORD exit_code = 0;
  std::string report;  // caption, icon and text, one a line
};

// Runs the fatal probe with the message and code, then reads back the report file it wrote.
Shown run_probe(const std::string& message, std::int32_t code) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The process id makes the report path unique to this test run.
  const std::wstring report = std::wstring(temp) + L"fatal-probe-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  // An old report is deleted first so that it can never be mistaken for this run's.
  DeleteFileW(report.c_str());
  std::wstring command = L"\"" + winapi::widen(FATAL_PROBE_PATH) + L"\" \"" + report + L"\" \"" + winapi::widen(message) +
                         L"\" " + std::to_wstring(code);

  Shown shown;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into its command line, so a mutable buffer is passed. Every argument
  // is quoted because the paths and the message may contain spaces.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    ADD_FAILURE() << "the probe did not start: " << GetLastError();
    return shown;
  }
  const winapi::UniqueHandle process(info.hProcess);
  const winapi::UniqueHandle thread(info.hThread);
  // Two minutes leaves room for the probe's own one-minute search for the message box.
  if (WaitForSingleObject(process.get(), 120000) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 1);
    ADD_FAILURE() << "the probe did not end";
  }
  // The exit code and the report are read even after a timeout, so the checks below still report
  // what was found.
  GetExitCodeProcess(process.get(), &shown.exit_code);
  std::ifstream in(report.c_str(), std::ios::binary);
  shown.report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();
  DeleteFileW(report.c_str());
  return shown;
}

// 0xFFFFFFFF is the DWORD form of exit code -1.
TEST(Win32FatalError, MessageBoxShowsTheReportAndTheProcessEndsWithMinusOne) {
  struct Case {
    std::string message;
    std::int32_t code;
    std::string text;
  };
  // A message yields an error-message line; an empty message with code 7 yields an error-code line
  // instead. The report always starts with the caption and the icon line.
  const std::vector<Case> cases = {
      {"载入启动窗口失败", 0, "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
      {"指定窗口或窗口组件不存在或尚未载入", 0, "运行时出错!\r\n\r\n错误信息：指定窗口或窗口组件不存在或尚未载入\r\n"},
      {allocation_failure_message(1234567), 0, "运行时出错!\r\n\r\n错误信息：分配 1234567 字节内存失败!\r\n"},
      {"", 7, "运行时出错!\r\n\r\n错误代码：7\r\n\r\n"},
  };
  for (const Case& c : cases) {
    const Shown shown = run_probe(c.message, c.code);
    EXPECT_EQ(shown.exit_code, 0xFFFFFFFFu) << c.message;
    EXPECT_EQ(shown.report, "错误\nerror icon\n" + c.text) << c.message;
  }
}

}  // namespace
}  // namespace miaohui
