#include "app/fatal_error.h"

// The report's text, the same for every front end; each front end shows it in its own way
// (fatal_error).

namespace miaohui {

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

}  // namespace miaohui
