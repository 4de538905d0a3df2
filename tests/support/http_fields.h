#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace miaohui::test {

// The value of the header field name in an HTTP head (a start line, then "Name: value" lines,
// each after a CRLF): the name matched without regard to case, the blanks after the colon
// skipped; "" when the field is absent.
inline std::string header_value(std::string_view head, std::string_view name) {
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  std::size_t line = head.find("\r\n");
  while (line != std::string_view::npos) {
    const std::size_t next = head.find("\r\n", line + 2);
    const std::string_view field =
        head.substr(line + 2, next == std::string_view::npos ? std::string_view::npos : next - line - 2);
    if (field.size() > name.size() && field[name.size()] == ':' &&
        std::equal(name.begin(), name.end(), field.begin(), same)) {
      const std::size_t value = field.find_first_not_of(' ', name.size() + 1);
      return value == std::string_view::npos ? std::string() : std::string(field.substr(value));
    }
    line = next;
  }
  return {};
}

}  // namespace miaohui::test
