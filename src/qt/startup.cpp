#include "qt/startup.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QThreadPool>
#include <array>
#include <climits>
#include <string>
#include <unistd.h>

#include "app/fatal_error.h"
#include "qt/qt_windows.h"
#include "net/http_download.h"

namespace miaohui::qt {

void enter_executable_folder() {
  std::array<char, PATH_MAX> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return;
  std::string exe(path.data(), static_cast<std::size_t>(length));
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = slash == 0 ? "/" : exe.substr(0, slash);
  if (chdir(folder.c_str()) != 0) return;
}

namespace {

// Decoding the icon's sizes took longer than building the welcome window, and nothing in a
// window waits for it: a worker thread decodes them while the window is built, and the icon
// is set on the UI thread once they are ready (a window manager takes a later icon as well).
void load_window_icon() {
  QThreadPool::globalInstance()->start([] {
    QList<QImage> sizes;
    for (const char* size : {"16", "32", "48", "64", "128", "256"}) {
      const QString file = QStringLiteral(":/icons/miaohui-%1.png").arg(QLatin1String(size));
      if (QFile::exists(file)) {
        QImage image(file);
        if (!image.isNull()) sizes.push_back(image);
      }
    }
    QMetaObject::invokeMethod(
        qApp,
        [sizes] {
          QIcon icon;
          for (const QImage& image : sizes) icon.addPixmap(QPixmap::fromImage(image));
          if (!icon.isNull()) QApplication::setWindowIcon(icon);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace

void apply_application_settings() {
  QApplication::setQuitOnLastWindowClosed(false);

  // The face is named first and the toolkit's default after it, which is what shows where the
  // face is not installed. Asking the font database whether it is would fill the database, which
  // reads every font on the system before the first window is up.
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), font.family()});
  font.setPixelSize(12);
  QApplication::setFont(font);

  load_window_icon();
}

int run_program() {
  QtWindows table;
  if (!table.load_window(WindowId::welcome)) fatal_error("载入启动窗口失败", 0);
  table.message_loop();
  http_client_close();
  return 0;
}

}  // namespace miaohui::qt
