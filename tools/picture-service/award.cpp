// The award certificate: a card on a transparent margin, with a soft shadow.
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <new>

#include "ornaments.h"
#include "pictures.h"
#include "shapes.h"

namespace miaohui {

namespace {

// The margin holds the shadow. Its widest ring is offset by (5, 7) and grown by 16 on every side,
// so it reaches 21 px right of the card and 23 px below it, inside the 36 px margin.
constexpr int width = 1000, height = 720, margin = 36;
const QColor red(0xc1, 0x12, 0x1f), gold(0xe8, 0xb3, 0x3a), paper(0xff, 0xf7, 0xe6), ink(0x33, 0x26, 0x1c);
const QRectF card(margin, margin, width - 2 * margin, height - 2 * margin);
// The card is 928 by 648 at (36, 36); the sheet, 26 px in, spans 62..938 across and 62..658 down,
// leaving a red band round it.
const QRectF sheet = card.adjusted(26, 26, -26, -26);
const QRectF title_box(sheet.left(), sheet.top() + 42, sheet.width(), 110);
const qreal text_left = sheet.left() + 90, text_right = sheet.right() - 90;
// With these numbers the text runs from x 152 to 848, and the name box spans y 264..334 and is
// 556.8 px wide.
const QRectF name_box(text_left, title_box.bottom() + 50, (text_right - text_left) * 0.8, 70);

// The card with its shadow, its red border and the gold frame.
void draw_card(QPainter& p) {
  // Each ring is black at alpha 10, and all eight overlap near the card, so the shadow is darkest
  // there and thins out ring by ring.
  for (int i = 8; i >= 1; --i) {  // shadow: fading rings below and to the right
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 10));
    p.drawRoundedRect(card.translated(5, 7).adjusted(-i * 2, -i * 2, i * 2, i * 2), 18 + i * 2, 18 + i * 2);
  }
  QPainterPath outline;
  outline.addRoundedRect(card, 16, 16);
  // Clipping to the rounded outline gives the square fills and the frame rounded corners; clipping
  // is switched off afterwards so later drawing is not cut.
  p.setClipPath(outline);
  p.fillRect(card, red);
  p.fillRect(sheet, paper);
  draw_frame(p, sheet.adjusted(8, 8, -8, -8), gold, paper);
  p.setClipping(false);
}

// 奖状 outlined in gold, with stars either side, and the kind under it.
void draw_title(QPainter& p, const PictureText& text) {
  QPainterPath title;
  const QFont title_font = cjk_font(100, true, 140);
  title.addText(0, 0, title_font, QStringLiteral("奖状"));
  const QRectF tb = title.boundingRect();
  // addText puts the baseline at y 0, so the path is moved by its measured bounds to centre it in
  // the title box.
  title.translate(title_box.center() - tb.center());
  // The title is drawn twice. The 10 px gold pen reaches 5 px outside the glyphs, then the red
  // fill with no pen covers the inside, leaving a gold outline.
  p.setPen(QPen(gold, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(gold);
  p.drawPath(title);
  p.setPen(Qt::NoPen);
  p.setBrush(red);
  p.drawPath(title);
  p.setPen(Qt::NoPen);
  p.setBrush(gold);
  for (qreal dx : {-1.0, 1.0}) {
    // The offsets start from half the measured title width, so the stars clear the glyphs at any
    // rendered width; the small star sits 6 px lower.
    p.drawPath(star_path(title_box.center() + QPointF(dx * (tb.width() / 2 + 70), 0), 30, 12));
    p.drawPath(star_path(title_box.center() + QPointF(dx * (tb.width() / 2 + 125), 6), 18, 7));
  }
  p.setPen(red.lighter(130));
  p.setFont(cjk_font(22, false, 130));
  p.drawText(QRectF(sheet.left(), title_box.bottom() + 2, sheet.width(), 30), Qt::AlignCenter,
             QStringLiteral("— ") + text.title + QStringLiteral(" —"));
}

// The fixed sentences, the issuer and the seal.
void draw_wording(QPainter& p) {
  p.setPen(ink);
  draw_fitted_text(p, QRectF(text_left, name_box.bottom() + 14, text_right - text_left, 50),
                   QStringLiteral("　　在本年度的评比中表现突出，成绩斐然，被评为："), 30, 16, false,
                   Qt::AlignLeft | Qt::AlignVCenter);
  p.setFont(cjk_font(30));
  p.drawText(QRectF(text_left, name_box.bottom() + 162, text_right - text_left, 46), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("　　特发此状，以资鼓励。"));
  const QRectF issuer(sheet.right() - 420, sheet.bottom() - 120, 360, 40);
  p.setFont(cjk_font(26));
  p.drawText(issuer, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("妙绘工坊搞笑评审委员会"));
  p.setFont(cjk_font(18));
  p.setPen(ink.lighter(170));
  p.drawText(QRectF(sheet.left(), sheet.bottom() - 64, sheet.width(), 24), Qt::AlignCenter, QStringLiteral("仅供娱乐"));
  // The seal's centre is 70 px in from the issuer's right edge, so it overlaps the end of that
  // line.
  draw_seal(p, QPointF(issuer.right() - 70, issuer.center().y() + 6), 74, QStringLiteral("搞笑评审委员会"),
            QStringLiteral("奖状专用"), QColor(0xd0, 0x1f, 0x25, 190));
}

// The name, underlined, with 同学 after it, and the award in large type.
void draw_recipient(QPainter& p, const PictureText& text) {
  p.setPen(red);
  const int name_px = draw_fitted_text(p, name_box, text.name, 60, 24, true, Qt::AlignLeft | Qt::AlignVCenter);
  // This is the name's width at the size draw_fitted_text returned, capped at the box width so the
  // underline and 同学： never start past the box's right edge.
  const qreal name_w = std::min(name_box.width(), QFontMetricsF(cjk_font(name_px, true)).horizontalAdvance(text.name));
  p.setPen(QPen(red, 2));
  p.drawLine(QPointF(text_left, name_box.bottom()), QPointF(text_left + name_w + 8, name_box.bottom()));
  p.setPen(ink);
  draw_text_path(p, QRectF(text_left + name_w + 12, name_box.top(), 160, name_box.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, cjk_font(34), QStringLiteral("同学："));
  // Only the first option is shown; with none, a placeholder is drawn.
  const QString award = text.options.empty() ? QStringLiteral("（未给出）") : text.options.front().words;
  p.setPen(red);
  const QRectF award_box(text_left, name_box.bottom() + 72, text_right - text_left, 84);
  const QString award_words = QStringLiteral("「") + award + QStringLiteral("」");
  if (text.option_is_number) {  // one of a few awards: kept once drawn
    draw_kept_bold_text(p, award_box, award_words, 66, 26);
  } else {
    draw_fitted_text(p, award_box, award_words, 66, 26, true);
  }
}

}  // namespace

// A null image means the allocation failed, reported as bad_alloc; the transparent fill is what
// the margin shows around the shadow.
QImage award_canvas() {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw std::bad_alloc();
  image.fill(Qt::transparent);
  return image;
}

void draw_award(QPainter& p, const PictureText& text, Layer layer) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (layer == Layer::still) {
    draw_card(p);
    draw_title(p, text);
    draw_wording(p);
  } else {
    draw_recipient(p, text);
  }
}

}  // namespace miaohui
