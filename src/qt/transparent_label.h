#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

#include "app/design.h"

namespace miaohui::qt {

// Text drawn straight over whatever lies behind it: no background, no focus, no mouse.
// The text is not clipped to the design's rectangle, so the widget spans its window;
// design_rect() keeps the rectangle of the design that the text is laid out in.
class TransparentLabel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QRect design_rect READ design_rect)
  Q_PROPERTY(QString text READ text)

 public:
  // text as the label shows it (app/design_rules.h: shown_label_text).
  TransparentLabel(const QString& text, const LabelLook& look, const QRect& design_rect, QWidget* parent);

  QString text() const { return text_; }
  QRect design_rect() const { return design_rect_; }
  QColor colour() const { return colour_; }
  int draw_flags() const { return flags_; }  // Qt::AlignmentFlag | Qt::TextFlag
  // Where the drawn text lies, in the parent's coordinates (measured once, when first asked).
  QRect text_extent() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QRect design_rect_;
  QColor colour_;
  int flags_ = 0;
  QPoint origin_;  // the design rectangle's top left inside the widget
  mutable std::optional<QRect> text_extent_;  // in the widget's coordinates
};

}  // namespace miaohui::qt
