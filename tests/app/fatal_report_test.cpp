// The core's way to the front end's fatal-error report: the installed report gets the message
// and the code as given; a program without a front end still reports and ends.
#include <gtest/gtest.h>

#include <string>

#include "app/fatal_error.h"

namespace miaohui {
namespace {

struct Reported {
  std::string message;
  std::int32_t code = 0;
};

class RecordingReport final : public FatalErrorReport {
 public:
  [[noreturn]] void report(std::string_view message, std::int32_t code) override {
    throw Reported{std::string(message), code};
  }
};

TEST(FatalErrorReport, TheInstalledReportGetsMessageAndCode) {
  RecordingReport report;
  set_fatal_error_report(&report);
  try {
    fatal_error("载入启动窗口失败", -7);
  } catch (const Reported& r) {
    EXPECT_EQ(r.message, "载入启动窗口失败");
    EXPECT_EQ(r.code, -7);
  }
  set_fatal_error_report(nullptr);
}

TEST(FatalErrorReportDeathTest, WithoutAReportTheTextGoesToStandardErrorAndTheProcessEnds) {
  set_fatal_error_report(nullptr);
  EXPECT_EXIT(fatal_error("no window", 3), testing::ExitedWithCode(255), "no window");
}

}  // namespace
}  // namespace miaohui
