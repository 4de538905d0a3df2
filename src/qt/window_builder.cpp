/*
 * Builds a Qt top-level window from a window design. build_window makes the AppWindow and applies
 * its settings: flags, title, fixed client size, background and a position worked out by
 * frame_place from the primary screen. It then turns each control row into a child widget through
 * make_control, which picks the widget kind and converts the design's UTF-8 text and places.
 */
#include "qt/window_builder.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <optional>

#include "app/design_rules.h"
#include "qt/app_window.h"
#include "qt/transparent_label.h"
#include "qt/picture_box.h"

namespace miaohui::qt {

namespace {

// The length is passed explicitly because a string_view need not end in a null character.
QString qt_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A Place's left and top become the rectangle's x and y.
QRect qt_rect(const Place& place) { return {place.left, place.top, place.width, place.height}; }

// Wraps a drop-down list's own item delegate and makes every item one pixel taller.
class TallerItems : public QAbstractItemDelegate {
 public:
  TallerItems(QAbstractItemDelegate* inner, QObject* parent) : QAbstractItemDelegate(parent), inner_(inner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    inner_->paint(painter, option, index);
  }
  // Only the height changes: an item the inner delegate sizes at 20 pixels gets 21.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return inner_->sizeHint(option, index) + QSize(0, 1);
  }

 private:
  QAbstractItemDelegate* inner_;  // owned by the list
};

// Fixes the field and text colours to black on white, whatever the system palette is.
void set_black_on_white(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::ButtonText, Qt::black);
  widget.setPalette(palette);
}

QWidget* make_control(const ControlRow& row, QWidget& window) {
  const QRect place = qt_rect(row.place);
  switch (row.kind) {
    case ControlKind::push_button: {
      auto* button = new QPushButton(qt_text(row.text), &window);
      // Neither flag is set, so Enter never presses a button merely because it has focus.
      button->setAutoDefault(false);
      button->setDefault(false);
      button->setGeometry(place);
      return button;
    }
    case ControlKind::drop_down_list: {
      auto* list = new QComboBox(&window);
      list->setEditable(false);
      for (const auto item : row.items) list->addItem(qt_text(item));
      // An empty list shows no selection (index -1); otherwise the first item is selected.
      list->setCurrentIndex(row.items.empty() ? -1 : 0);
      // The wrapper's parent is the list, so it is deleted together with the list.
      list->setItemDelegate(new TallerItems(list->itemDelegate(), list));
      set_black_on_white(*list);
      list->setGeometry(place);
      return list;
    }
    case ControlKind::edit_box: {
      auto* edit = new QLineEdit(qt_text(row.text), &window);
      edit->setFrame(true);
      edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      // The edit box shows the start of a long text, with nothing selected.
      edit->setCursorPosition(0);
      edit->deselect();
      set_black_on_white(*edit);
      edit->setGeometry(place);
      return edit;
    }
    case ControlKind::transparent_label:
      // The label receives its text as shown_label_text renders it for the label's line mode.
      return new TransparentLabel(qt_text(shown_label_text(row.text, row.look.lines)), row.look, place, &window);
    case ControlKind::picture_box: {
      auto* box = new PictureBox(PictureBoxSettings{}, &window);  // the design's box: the defaults
      box->setGeometry(place);
      return box;
    }
  }
  return nullptr;
}

void apply_settings(const WindowSettings& settings, QWidget& window) {
  // Title bar, system menu and close button are always present; minimize and maximize buttons
  // depend on the design.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (settings.minimize_button) flags |= Qt::WindowMinimizeButtonHint;
  if (settings.maximize_button) flags |= Qt::WindowMaximizeButtonHint;
  window.setWindowFlags(flags);
  window.setWindowTitle(qt_text(settings.title));
  window.setFixedSize(settings.client.width, settings.client.height);

  QPalette palette = window.palette();
  // The client area is filled with the application's button colour rather than its window colour.
  palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  window.setPalette(palette);
  window.setAutoFillBackground(true);

  // With no primary screen, frame_place receives an empty optional.
  std::optional<Place> screen;
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    const QRect area = primary->geometry();
    screen = Place{area.left(), area.top(), area.width(), area.height()};
  }
  const Place frame = frame_place(settings, screen);
  window.move(frame.left, frame.top);
}

}  // namespace

std::unique_ptr<AppWindow> build_window(const WindowDesign& design, QtWindows& table, WindowId id) {
  auto window = std::make_unique<AppWindow>(table, id);
  apply_settings(design.settings, *window);

  // Controls belong to the window (their Qt parent). Created last, the first row ends on top;
  // raising them in the same order states the stacking outright.
  for (auto row = design.controls.rbegin(); row != design.controls.rend(); ++row) {
    // For rows A, B, C the order is C, B, A. Each is raised as it is made, so A ends on top.
    QWidget* control = make_control(*row, *window);
    control->setObjectName(qt_text(row->name));
    control->raise();
  }
  return window;
}

}  // namespace miaohui::qt
