#include "qt/transparent_label.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "qt/display_image.h"

namespace miaohui::qt {

namespace {

int flags_for(const LabelLook& look) {
  const int horizontal = (look.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::TextDontClip;
  if (look.lines == LabelLines::wrap_from_top) return horizontal | Qt::AlignTop | Qt::TextWordWrap;
  return horizontal | Qt::AlignVCenter | Qt::TextSingleLine;
}

// The labels' texts were laid out for a Chinese system font, whose Latin letters, digits and
// spaces are half as wide as an ideograph. The proportional face sets them narrower, which
// shifts the welcome heading (it starts with four spaces, left of the window) so far left
// that its first character is cut off; the face's own fixed-width sibling keeps the layout.
// Each face comes after its sibling, so that it is the one used where the sibling is missing.
QFont label_font(int pixel_height) {
  QFont font = QApplication::font();
  QStringList faces;
  for (const QString& face : font.families()) faces << face + QStringLiteral(" Mono") << face;
  if (faces.isEmpty()) faces << font.family() + QStringLiteral(" Mono") << font.family();
  font.setFamilies(faces);
  if (pixel_height > 0) font.setPixelSize(pixel_height);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

}  // namespace

TransparentLabel::TransparentLabel(const QString& text, const LabelLook& look, const QRect& design_rect,
                                   QWidget* parent)
    : QWidget(parent),
      text_(text),
      design_rect_(design_rect),
      colour_(design_rgb(look.colour)),
      flags_(flags_for(look)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setFont(label_font(look.pixel_height));

  // The text may run past the design's rectangle on any side, so the label spans its whole
  // window (the window clips it). Where the text lies is measured at the first paint: measuring
  // needs the font database, whose filling would hold up the window's first appearance.
  const QRect room = parent != nullptr ? parent->rect().united(design_rect) : design_rect;
  origin_ = design_rect.topLeft() - room.topLeft();
  setGeometry(room);
}

QRect TransparentLabel::text_extent() const {
  if (!text_extent_) {
    // Everything the text covers, plus a little for antialiased edges.
    const QRect layout(origin_, design_rect_.size());
    text_extent_ = QFontMetrics(font()).boundingRect(layout, flags_, text_).adjusted(-2, -2, 2, 2);
  }
  return text_extent_->translated(pos());
}

void TransparentLabel::paintEvent(QPaintEvent* event) {
  if (text_.isEmpty()) return;
  // Repaints of the controls below (a playing GIF, a pressed button) reach every label.
  if (!event->rect().intersects(text_extent().translated(-pos()))) return;
  QPainter painter(this);
  painter.setPen(colour_);
  painter.drawText(QRect(origin_, design_rect_.size()), flags_, text_);
}

}  // namespace miaohui::qt
