#pragma once

#include "app/fatal_error.h"

namespace miaohui::win32 {

// The Win32 front end's fatal-error report: a message box with no owner that any thread may
// show; then the process ends with exit code -1 (0xFFFFFFFF). Installed with
// set_fatal_error_report at start-up.
FatalErrorReport& fatal_error_box();

}  // namespace miaohui::win32
