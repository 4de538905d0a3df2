#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace miaohui {

// The report's text: the heading, the code when not 0, the message when not empty.
std::string fatal_error_text(std::string_view message, std::int32_t code);

// The message for memory that cannot be had.
std::string allocation_failure_message(std::size_t bytes);

// What the fatal-error report asks of a front end, handed to the core at start-up as the
// window table is handed its WindowSystem: the front end's own message box and its way of
// ending the process.
class FatalErrorReport {
 public:
  virtual ~FatalErrorReport() = default;
  // Shows fatal_error_text(message, code) in a message box captioned "错误" with no owner
  // window (any thread may call it), waits until it is dismissed, closes the process-wide
  // services and ends the process with status 255.
  [[noreturn]] virtual void report(std::string_view message, std::int32_t code) = 0;
};

// The report fatal_error goes through from now on; nullptr takes it back.
void set_fatal_error_report(FatalErrorReport* report);

// Reports through the front end's report. Without one (a program with no front end), the text
// goes to the standard error and the process ends at once with status 255.
[[noreturn]] void fatal_error(std::string_view message, std::int32_t code);

}  // namespace miaohui
