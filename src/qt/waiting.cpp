#include "qt/waiting.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace miaohui::qt {

namespace {

std::atomic<bool> waiting{false};
// Held for the length of every call, so that two calls never run at the same time.
std::mutex call_mutex;
// The cancel of the call that the UI thread waits for; UI thread only.
const std::function<void()>* running_cancel = nullptr;

void run_alone(const std::function<void()>& call) {
  std::lock_guard guard(call_mutex);
  call();
}

// Input that a user makes; a wait holds it back.
bool is_user_input(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

using EventMaker = std::function<std::unique_ptr<QEvent>()>;

// What makes the event again when it is handed on. Pointer events are made anew from their
// values at that time: a copy would share its point with the events that came after it,
// which Qt updates in place. Touch and tablet input has no maker: it is dropped.
EventMaker maker_for(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      const auto* e = static_cast<const QMouseEvent*>(event);
      return [type = e->type(), at = e->position(), scene = e->scenePosition(), global = e->globalPosition(),
              button = e->button(), buttons = e->buttons(), modifiers = e->modifiers(),
              device = QPointer<const QPointingDevice>(e->pointingDevice()), time = e->timestamp()] {
        auto made = std::make_unique<QMouseEvent>(type, at, scene, global, button, buttons, modifiers, device.data());
        made->setTimestamp(time);
        return made;
      };
    }
    case QEvent::Wheel: {
      const auto* e = static_cast<const QWheelEvent*>(event);
      return [at = e->position(), global = e->globalPosition(), pixels = e->pixelDelta(), angle = e->angleDelta(),
              buttons = e->buttons(), modifiers = e->modifiers(), phase = e->phase(), inverted = e->inverted(),
              device = QPointer<const QPointingDevice>(e->pointingDevice()), time = e->timestamp()] {
        auto made = std::make_unique<QWheelEvent>(at, global, pixels, angle, buttons, modifiers, phase, inverted,
                                                  Qt::MouseEventNotSynthesized, device.data());
        made->setTimestamp(time);
        return made;
      };
    }
    case QEvent::Enter: {
      const auto* e = static_cast<const QEnterEvent*>(event);
      return [at = e->position(), scene = e->scenePosition(), global = e->globalPosition(),
              device = QPointer<const QPointingDevice>(e->pointingDevice())] {
        return std::make_unique<QEnterEvent>(at, scene, global, device.data());
      };
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return {};
    default: {
      // Keys, typed text, context-menu requests, Leave: plain values, a copy will do.
      std::shared_ptr<const QEvent> copy(event->clone());
      return [copy] { return std::unique_ptr<QEvent>(copy->clone()); };
    }
  }
}

// Escape goes through at once: the window makes it a close request, which a wait does not hold.
bool is_plain_escape(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

// Holds user input back while a call runs and hands it on, in the order it came, once the
// call has returned. The input is taken where the window system hands it to a window (and,
// for text from an input method, to the control with the focus), so no control sees it.
// While input is still held, later input queues behind it.
class InputHold final : public QObject {
 public:
  explicit InputHold(QObject* parent) : QObject(parent) {}

  bool holding() const { return !held_.empty(); }

  void drop_for(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    std::erase_if(held_, [&](const Held& h) {
      if (h.receiver.isNull()) return true;
      if (h.receiver->isWindowType()) return h.receiver.data() == handle;
      const auto* widget = qobject_cast<const QWidget*>(h.receiver.data());
      return widget != nullptr && (widget == window || window->isAncestorOf(widget));
    });
  }

  // Hands the held input on, one event after the other; an action that one of them starts
  // holds new input behind the rest.
  void replay() {
    if (replaying_) return;
    replaying_ = true;
    while (!waiting && !held_.empty()) {
      Held next = std::move(held_.front());
      held_.pop_front();
      if (next.receiver.isNull()) continue;
      const std::unique_ptr<QEvent> event = next.make();
      passing_ = event.get();
      QCoreApplication::sendEvent(next.receiver.data(), event.get());
      passing_ = nullptr;
    }
    replaying_ = false;
  }

  void replay_later() {
    if (!held_.empty()) QMetaObject::invokeMethod(this, [this] { replay(); }, Qt::QueuedConnection);
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!waiting && held_.empty()) return false;
    if (event == passing_ || !is_user_input(event->type()) || is_plain_escape(event)) return false;
    if (!receiver->isWindowType() && event->type() != QEvent::InputMethod) return false;
    EventMaker make = maker_for(event);
    if (!make) return true;
    // Of a run of pointer moves only the last counts.
    if (event->type() == QEvent::MouseMove && !held_.empty() && held_.back().receiver == receiver &&
        held_.back().type == QEvent::MouseMove) {
      held_.back().make = std::move(make);
      return true;
    }
    held_.push_back({receiver, event->type(), std::move(make)});
    return true;
  }

 private:
  struct Held {
    QPointer<QObject> receiver;
    QEvent::Type type;
    EventMaker make;
  };
  std::deque<Held> held_;
  const QEvent* passing_ = nullptr;
  bool replaying_ = false;
};

// The hold of this application, made on first use.
InputHold* input_hold() {
  static QPointer<InputHold> hold;
  if (hold.isNull() && QCoreApplication::instance() != nullptr) {
    hold = new InputHold(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(hold);
  }
  return hold.data();
}

// The busy cursor for as long as it lives; nothing without a QApplication.
class BusyCursor {
 public:
  BusyCursor() : shown_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (shown_) QApplication::setOverrideCursor(Qt::BusyCursor);
  }
  ~BusyCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool shown_;
};

// Marks the wait, and the call's cancel, for as long as it lives.
class WaitingFlag {
 public:
  explicit WaitingFlag(const std::function<void()>& cancel) {
    waiting = true;
    running_cancel = &cancel;
  }
  ~WaitingFlag() {
    running_cancel = nullptr;
    waiting = false;
  }
  WaitingFlag(const WaitingFlag&) = delete;
  WaitingFlag& operator=(const WaitingFlag&) = delete;
};

bool on_ui_thread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

bool is_waiting() { return waiting; }

void cancel_waiting() {
  if (running_cancel != nullptr && *running_cancel) (*running_cancel)();
}

void drop_held_input(const QWidget* window) {
  if (window == nullptr || !on_ui_thread()) return;
  if (InputHold* hold = input_hold()) hold->drop_for(window);
}

void run_waiting(const std::function<void()>& call, const std::function<void()>& cancel) {
  if (!call) return;
  // A call from inside a wait (a timer or queued call that the nested loop delivered), or
  // from off the UI thread, runs in place once the running call has finished: two calls
  // never overlap, and no wait nests in another.
  if (waiting || !on_ui_thread()) {
    run_alone(call);
    return;
  }

  InputHold* hold = input_hold();
  {
    WaitingFlag flag(cancel);
    BusyCursor cursor;
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread worker([&] {
      try {
        run_alone(call);
      } catch (...) {
        error = std::current_exception();
      }
      done = true;
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Input is held by the hold's filter rather than by the loop, so that Escape and close
    // requests still reach the windows.
    if (!done) loop.exec();
    // The loop also ends, and no new one runs, once the application has been asked to quit;
    // the call may still be using its caller's data, so the wait goes on, blocked, until it
    // has finished.
    worker.join();
    if (hold != nullptr) hold->replay_later();
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace miaohui::qt
