// Runs one fatal error of the program (argv[1] names it) on the offscreen platform, prints
// the report box it shows and presses its OK button. The test looks at the output and the
// exit status.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "qt/fatal_error.h"
#include "picture/decode.h"
#include "qt/qt_windows.h"

namespace {

std::string escaped(const QString& text) {
  std::string out;
  for (const char c : text.toStdString()) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

void report_and_dismiss() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr || !box->isVisible()) continue;
    std::printf("caption=%s\nicon=%s\nparent=%s\nbuttons=%d\ntext=%s\n", box->windowTitle().toStdString().c_str(),
                box->icon() == QMessageBox::Critical ? "critical" : "other", box->parent() ? "some" : "none",
                static_cast<int>(box->buttons().size()), escaped(box->text()).c_str());
    std::fflush(stdout);
    box->button(QMessageBox::Ok)->click();
    return;
  }
  QTimer::singleShot(20, report_and_dismiss);
}

volatile std::size_t huge = std::size_t{1} << 48;

// A GIF whose logical screen is the largest picture allowed (16384 x 2048, 128 MiB decoded)
// holding one black pixel.
std::vector<std::uint8_t> largest_gif() {
  return {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x40, 0x00, 0x08, 0x00, 0, 0,  // screen, no colour table
          0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0,            // 1 x 1 frame, 2 colours
          2, 2, 0x44, 0x01, 0,                                                // clear, 0, end
          0x3B};
}

// Lets the process map only `more` bytes beyond what it holds now.
void limit_address_space(std::size_t more) {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit limit{now + more, now + more};
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  miaohui::set_fatal_error_report(&miaohui::qt::fatal_error_box());
  const char* which = argc > 1 ? argv[1] : "";
  QTimer::singleShot(20, report_and_dismiss);
  if (std::strcmp(which, "message") == 0) miaohui::fatal_error("载入启动窗口失败", 0);
  if (std::strcmp(which, "code") == 0) miaohui::fatal_error("", -7);
  if (std::strcmp(which, "destroy") == 0) {
    miaohui::qt::QtWindows table;
    table.destroy_window(miaohui::WindowId::main);
  }
  if (std::strcmp(which, "picture") == 0) {
    // Memory for a decoded picture that cannot be had gives no picture; the program goes on.
    const std::vector<std::uint8_t> gif = largest_gif();
    const bool decodes = !miaohui::decode_picture(gif, false).empty();
    limit_address_space(std::size_t{64} << 20);
    const bool decodes_limited = !miaohui::decode_picture(gif, false).empty();
    std::printf("unlimited=%d limited=%d\n", decodes, decodes_limited);
    return 0;
  }
  if (std::strcmp(which, "memory") == 0) {
    auto block = std::make_unique<char[]>(huge);
    std::printf("allocated %p\n", static_cast<void*>(block.get()));
  }
  return 0;
}
