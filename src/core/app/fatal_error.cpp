#include "app/fatal_error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

// The report's text, the same for every front end, and the way to the front end's report.

namespace miaohui {

namespace {

// Any thread may report (a download, an allocation): the front end installs it before the
// first window.
std::atomic<FatalErrorReport*> installed{nullptr};

}  // namespace

std::string fatal_error_text(std::string_view message, std::int32_t code) {
  std::string text = "运行时出错!\r\n\r\n";
  if (code != 0) {
    text += "错误代码：";
    text += std::to_string(code);
    text += "\r\n\r\n";
  }
  if (!message.empty()) {
    text += "错误信息：";
    text += message;
    text += "\r\n";
  }
  return text;
}

std::string allocation_failure_message(std::size_t bytes) {
  return "分配 " + std::to_string(bytes) + " 字节内存失败!";
}

void set_fatal_error_report(FatalErrorReport* report) { installed.store(report); }

void fatal_error(std::string_view message, std::int32_t code) {
  if (FatalErrorReport* report = installed.load()) report->report(message, code);
  std::fputs(fatal_error_text(message, code).c_str(), stderr);
  std::fflush(nullptr);
  std::_Exit(255);
}

}  // namespace miaohui
