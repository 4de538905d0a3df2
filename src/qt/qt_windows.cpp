#include "qt/qt_windows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include "qt/actions.h"
#include "qt/app_window.h"
#include "qt/waiting.h"
#include "qt/window_builder.h"

namespace miaohui::qt {

void QtWindows::LaterDelete::operator()(QObject* object) const {
  // The window may be in the middle of one of its own handlers (a close request, the
  // private message, a click): it is deleted once control is back in the loop.
  object->deleteLater();
}

QtWindows::QtWindows() : FrontEndWindows(static_cast<WindowSystem&>(*this)) {}

QtWindows::~QtWindows() {
  for (auto& w : windows_) {
    if (w) {
      w->hide();
      w.reset();
    }
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool QtWindows::create_window(WindowId id) {
  std::unique_ptr<AppWindow> built = build_window(design_of(id), *this, id);
  if (!built) return false;
  bind_actions(*built);
  auto& w = windows_[static_cast<std::size_t>(id)];
  w.reset(built.release());
  w->show();
  w->raise();
  w->activateWindow();
  return true;
}

void QtWindows::bring_forward(WindowId id) {
  AppWindow* w = window(id);
  if (w->isMinimized()) {
    w->showNormal();
  } else {
    w->raise();
    w->activateWindow();
  }
}

void QtWindows::post_destroy_message(WindowId id) {
  QCoreApplication::postEvent(window(id), std::make_unique<QEvent>(AppWindow::destroy_event_type()).release());
}

void QtWindows::destroy(WindowId id) {
  auto& w = windows_[static_cast<std::size_t>(id)];
  // Input held for the window during an action goes with it.
  drop_held_input(w.get());
  w->hide();
  w.reset();
}

void QtWindows::run_loop() { QApplication::exec(); }

void QtWindows::quit_loop() { QCoreApplication::exit(0); }

bool QtWindows::action_waiting() const { return is_waiting(); }

void QtWindows::cancel_action() { cancel_waiting(); }

}  // namespace miaohui::qt
