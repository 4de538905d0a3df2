#pragma once

#include "app/fatal_error.h"

namespace miaohui::qt {

// The Qt front end's fatal-error report: a QMessageBox shown by the UI thread (a worker thread
// waits for it), or the standard error before there is a QApplication; then the process ends
// with status 255. Installed with set_fatal_error_report at start-up.
FatalErrorReport& fatal_error_box();

}  // namespace miaohui::qt
