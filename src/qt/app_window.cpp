#include "qt/app_window.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "qt/qt_windows.h"

namespace miaohui::qt {

AppWindow::AppWindow(QtWindows& table, WindowId id) : QWidget(nullptr), table_(table), id_(id) {}

QEvent::Type AppWindow::destroy_event_type() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + 0x65));
  return type;
}

bool AppWindow::destroy_pending() const { return table_.destroy_pending(*this); }

bool AppWindow::event(QEvent* event) {
  if (event->type() == destroy_event_type()) {
    table_.destroy_message(*this);
    return true;
  }
  return QWidget::event(event);
}

void AppWindow::closeEvent(QCloseEvent* event) {
  // No confirmation: the window goes at once, or right after a running action.
  if (table_.destroy_requested(*this)) {
    event->accept();
  } else {
    event->ignore();
  }
}

void AppWindow::keyPressEvent(QKeyEvent* event) {
  // Reached when the focused control does not take the key itself.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace miaohui::qt
