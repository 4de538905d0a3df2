#include "qt/fatal_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "net/http_download.h"

namespace miaohui::qt {

namespace {

void show_report(const std::string& text) {
  QMessageBox::critical(nullptr, QString::fromUtf8("错误"), QString::fromStdString(text));
}

class QtFatalErrorBox final : public FatalErrorReport {
 public:
  [[noreturn]] void report(std::string_view message, std::int32_t code) override {
    const std::string text = fatal_error_text(message, code);
    QCoreApplication* app = QCoreApplication::instance();
    if (qobject_cast<QApplication*>(app) == nullptr) {
      std::fputs(text.c_str(), stderr);
    } else if (QThread::currentThread() == app->thread()) {
      show_report(text);
    } else {
      // A worker thread (a download) cannot show a window: the UI thread shows the report
      // while this thread waits for it.
      QMetaObject::invokeMethod(app, [&text] { show_report(text); }, Qt::BlockingQueuedConnection);
    }
    http_client_close();
    std::fflush(nullptr);
    // Ends at once, like the report's own exit: no destructors of a half-failed program run.
    std::_Exit(255);
  }
};

}  // namespace

FatalErrorReport& fatal_error_box() {
  static QtFatalErrorBox box;
  return box;
}

}  // namespace miaohui::qt
