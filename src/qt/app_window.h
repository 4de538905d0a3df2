#pragma once

#include <QEvent>
#include <QWidget>
#include <string_view>

#include "app/designs.h"

class QCloseEvent;
class QKeyEvent;

namespace miaohui::qt {

class QtWindows;

// A top-level window of the program. Its window table decides when it goes; the window only
// passes on close requests and the deferred destroy message.
class AppWindow : public QWidget {
  Q_OBJECT

 public:
  AppWindow(QtWindows& table, WindowId id);

  WindowId id() const { return id_; }
  QtWindows& table() const { return table_; }

  // Its destruction was asked for and its private message has not arrived yet.
  bool destroy_pending() const;

  // The control of that name, or nullptr.
  template <class Widget>
  Widget* control(std::string_view name) const {
    return findChild<Widget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                              Qt::FindDirectChildrenOnly);
  }

  // The private message that carries out a deferred destruction.
  static QEvent::Type destroy_event_type();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QtWindows& table_;
  WindowId id_;
};

}  // namespace miaohui::qt
