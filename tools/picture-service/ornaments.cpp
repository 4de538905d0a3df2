#include "ornaments.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

#include "shapes.h"

namespace miaohui {

QFont cjk_font(int pixel_size, bool bold, qreal letter_spacing_percent) {
  QFont font(QStringLiteral("WenQuanYi Zen Hei"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, pixel_size));
  font.setBold(bold);
  if (letter_spacing_percent != 100) font.setLetterSpacing(QFont::PercentageSpacing, letter_spacing_percent);
  return font;
}

namespace {

qreal line_x(const QRectF& rect, Qt::Alignment alignment, qreal width) {
  if (alignment & Qt::AlignHCenter) return rect.center().x() - width / 2;
  if (alignment & Qt::AlignRight) return rect.right() - width;
  return rect.left();
}

}  // namespace

namespace {

QFont fitted_font(const QRectF& rect, const QString& text, int max_px, int min_px, bool bold, int& px) {
  px = max_px;
  QFont font = cjk_font(px, bold);
  // Shrink in steps from the measured ratio rather than one pixel at a time.
  for (int round = 0; round < 8 && px > min_px; ++round) {
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    if (width <= rect.width()) break;
    px = std::max(min_px, static_cast<int>(px * rect.width() / width));
    font = cjk_font(px, bold);
  }
  return font;
}

}  // namespace

BoldText fit_bold_text(const QRectF& rect, const QString& text, int max_px, int min_px, Qt::Alignment alignment) {
  BoldText out;
  const QFont font = fitted_font(rect, text, max_px, min_px, true, out.pixel_size);
  const QFontMetricsF metrics(font);
  const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
  const qreal x = line_x(rect, alignment, metrics.horizontalAdvance(shown));
  const qreal baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
  QFont plain = font;
  plain.setBold(false);
  // In pieces of a few characters: the rasterizer keeps a row's cells in a list it searches
  // from the start, so one long line of glyphs costs it the square of its length.
  const QFontMetricsF plain_metrics(plain);
  constexpr qsizetype piece = 4;
  for (qsizetype from = 0; from < shown.size();) {
    qsizetype to = std::min(shown.size(), from + piece);
    if (to < shown.size() && shown[to].isLowSurrogate()) ++to;
    QPainterPath part;
    part.addText(x + plain_metrics.horizontalAdvance(shown.left(from)), baseline, plain, shown.mid(from, to - from));
    out.outline.addPath(part);
    out.pieces.push_back(std::move(part));
    from = to;
  }
  return out;
}

namespace {

// The octagon's corners (and the middle) at which the outline is laid to widen it by d on every
// side, as a round stroke of half a pen would. Under a pixel of widening the diagonals add
// nothing the eye sees: the four points and the middle are enough.
std::vector<QPointF> widening_offsets(qreal d) {
  const qreal e = d * 0.7071;
  std::vector<QPointF> offsets{{-d, 0}, {d, 0}, {0, -d}, {0, d}};
  if (d >= 1) offsets.insert(offsets.end(), {{-e, -e}, {e, -e}, {-e, e}, {e, e}});
  offsets.emplace_back(0, 0);
  return offsets;
}

// The outline laid at each offset, filled one over the other.
void fill_at_offsets(QPainter& painter, const BoldText& text, const std::vector<QPointF>& offsets) {
  for (const QPainterPath& piece : text.pieces) {
    for (const QPointF& offset : offsets) painter.drawPath(piece.translated(offset));
  }
}

// The same fills from one: the outline's coverage is rasterised once into a mask, and the
// coverage of the outline moved by an offset is read from it between pixel centres
// (bilinear). Filling one colour n times over leaves 1 - the product of (1 - coverage_i) of
// it, which is what is drawn. A ninth of the rasteriser's work, which dominated a picture.
void fill_widened(QPainter& painter, const BoldText& text, const std::vector<QPointF>& offsets, QPointF shift,
                  const QColor& colour) {
  const qreal reach = text.pixel_size * 0.045 / 2 + 2;
  const QRectF box = text.outline.boundingRect().translated(shift).adjusted(-reach, -reach, reach, reach);
  const QPoint origin(static_cast<int>(std::floor(box.left())), static_cast<int>(std::floor(box.top())));
  const int w = static_cast<int>(std::ceil(box.right())) - origin.x();
  const int h = static_cast<int>(std::ceil(box.bottom())) - origin.y();
  if (w <= 0 || h <= 0) return;

  QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.translate(shift - QPointF(origin));
    for (const QPainterPath& piece : text.pieces) p.drawPath(piece);
  }
  // The coverage with a border of clear pixels as wide as the farthest offset and one, so that
  // a moved read never leaves it.
  qreal farthest = 0;
  for (const QPointF& offset : offsets) farthest = std::max({farthest, std::abs(offset.x()), std::abs(offset.y())});
  const int pad = static_cast<int>(std::ceil(farthest)) + 1;
  const int stride = w + 2 * pad;
  std::vector<float> coverage(static_cast<std::size_t>(stride) * (h + 2 * pad), 0.0f);
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    float* out = &coverage[static_cast<std::size_t>(y + pad) * stride + pad];
    for (int x = 0; x < w; ++x) out[x] = static_cast<float>(qAlpha(row[x])) * (1.0f / 255);
  }

  // What is left uncovered, pixel by pixel, after every laid outline.
  std::vector<float> open(static_cast<std::size_t>(w) * h, 1.0f);
  const float alpha = static_cast<float>(colour.alphaF());
  for (const QPointF& offset : offsets) {
    // Coverage at p of the outline moved by offset = coverage at p - offset.
    const qreal sx = std::floor(-offset.x()), sy = std::floor(-offset.y());
    const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
    const float fx = static_cast<float>(-offset.x() - sx), fy = static_cast<float>(-offset.y() - sy);
    const float w00 = alpha * (1 - fx) * (1 - fy), w10 = alpha * fx * (1 - fy);
    const float w01 = alpha * (1 - fx) * fy, w11 = alpha * fx * fy;
    for (int y = 0; y < h; ++y) {
      const float* __restrict top = &coverage[static_cast<std::size_t>(y + pad + iy) * stride + pad + ix];
      const float* __restrict bottom = top + stride;
      float* __restrict left = &open[static_cast<std::size_t>(y) * w];
      for (int x = 0; x < w; ++x) {
        left[x] *= 1 - (top[x] * w00 + top[x + 1] * w10 + bottom[x] * w01 + bottom[x + 1] * w11);
      }
    }
  }

  // The colour at that coverage, premultiplied, laid over the picture as the fills would have
  // been.
  const QRgb opaque = colour.rgb();
  const std::uint32_t r = qRed(opaque), g = qGreen(opaque), b = qBlue(opaque);
  for (int y = 0; y < h; ++y) {
    QRgb* __restrict row = reinterpret_cast<QRgb*>(mask.scanLine(y));
    const float* __restrict left = &open[static_cast<std::size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      const std::uint32_t a = static_cast<std::uint32_t>((1 - left[x]) * 255 + 0.5f);
      row[x] = (a << 24) | ((r * a + 127) / 255) << 16 | ((g * a + 127) / 255) << 8 | ((b * a + 127) / 255);
    }
  }
  painter.save();
  painter.resetTransform();
  painter.drawImage(origin, mask);
  painter.restore();
}

}  // namespace

void draw_bold_text(QPainter& painter, const BoldText& text, const QColor& colour, BoldFill fill) {
  // Widened by half a pen (4.5 % of the size) on every side, as a round stroke of the outline
  // would: the outline filled at the eight corners of a small octagon and in the middle, which
  // costs a fraction of stroking it and leaves no notch at the ends of strokes.
  const std::vector<QPointF> offsets = widening_offsets(text.pixel_size * 0.045 / 2);
  const QTransform transform = painter.combinedTransform();
  if (fill == BoldFill::one_mask && transform.type() <= QTransform::TxTranslate) {
    fill_widened(painter, text, offsets, QPointF(transform.dx(), transform.dy()), colour);
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  fill_at_offsets(painter, text, offsets);
  painter.restore();
}

namespace {

// Bold text drawn into an image of its own, to be laid where it was drawn for.
struct Stamp {
  QPoint origin;
  QImage image;
};

Stamp stamp_of(const BoldText& bold, const QColor& colour, BoldFill fill) {
  const qreal margin = bold.pixel_size * 0.045 / 2 + 2;
  const QRectF box = bold.outline.boundingRect().adjusted(-margin, -margin, margin, margin);
  const QPoint origin(static_cast<int>(std::floor(box.left())), static_cast<int>(std::floor(box.top())));
  QImage image(static_cast<int>(std::ceil(box.right())) - origin.x(), static_cast<int>(std::ceil(box.bottom())) - origin.y(),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.translate(-origin);
  draw_bold_text(p, bold, colour, fill);
  return {origin, std::move(image)};
}

}  // namespace

void draw_kept_bold_text(QPainter& painter, const QRectF& rect, const QString& text, int max_px, int min_px,
                         Qt::Alignment alignment) {
  const QColor colour = painter.pen().color();
  const QString key = QStringLiteral("%1,%2,%3,%4|%5,%6,%7,%8|")
                          .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                          .arg(max_px).arg(min_px).arg(static_cast<int>(alignment)).arg(colour.rgba()) + text;
  thread_local std::map<QString, Stamp> kept;
  auto it = kept.find(key);
  if (it == kept.end()) {
    if (kept.size() >= 256) kept.clear();
    it = kept.emplace(key, stamp_of(fit_bold_text(rect, text, max_px, min_px, alignment), colour, BoldFill::one_mask)).first;
  }
  painter.drawImage(it->second.origin, it->second.image);
}

void draw_bold_text_again(QPainter& painter, const BoldText& text, const QColor& colour) {
  thread_local struct {
    QPainterPath outline;
    int pixel_size = 0;
    QRgb colour = 0;
    Stamp stamp;
  } last;
  if (last.stamp.image.isNull() || last.pixel_size != text.pixel_size || last.colour != colour.rgba() ||
      last.outline != text.outline) {
    last.stamp = stamp_of(text, colour, BoldFill::each_offset);
    last.outline = text.outline;
    last.pixel_size = text.pixel_size;
    last.colour = colour.rgba();
  }
  painter.drawImage(last.stamp.origin, last.stamp.image);
}

int draw_fitted_text(QPainter& painter, const QRectF& rect, const QString& text, int max_px, int min_px, bool bold,
                     Qt::Alignment alignment) {
  if (bold) {
    const BoldText fitted = fit_bold_text(rect, text, max_px, min_px, alignment);
    draw_bold_text(painter, fitted, painter.pen().color());
    return fitted.pixel_size;
  }
  int px = 0;
  const QFont font = fitted_font(rect, text, max_px, min_px, false, px);
  painter.setFont(font);
  painter.drawText(rect, static_cast<int>(alignment) | Qt::TextSingleLine,
                   QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
  return px;
}

void draw_text_path(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QFont& font,
                    const QString& text) {
  const QFontMetricsF metrics(font);
  const qreal baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
  QPainterPath path;
  path.addText(line_x(rect, alignment, metrics.horizontalAdvance(text)), baseline, font, text);
  const QColor colour = painter.pen().color();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(path);
  painter.restore();
}

QString drawable_name(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (QChar c : name) out.append(c.category() == QChar::Other_Control ? QChar(' ') : c);
  out = out.trimmed();
  return out.isEmpty() ? QStringLiteral("（未填姓名）") : out;
}

void draw_seal(QPainter& p, QPointF centre, qreal radius, const QString& ring_text, const QString& foot_text,
               const QColor& colour) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour, radius * 0.075));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, radius * 0.95, radius * 0.95);
  p.setPen(QPen(colour, radius * 0.02));
  p.drawEllipse(centre, radius * 0.84, radius * 0.84);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(star_path(centre, radius * 0.3, radius * 0.12));

  const int n = static_cast<int>(ring_text.size());
  const double span = 250.0 * std::numbers::pi / 180;  // over the top, leaving the foot open
  const qreal ring_radius = radius * 0.64;
  const qreal glyph = std::min(radius * 0.25, span * ring_radius / std::max(1, n) * 0.92);
  p.setFont(cjk_font(static_cast<int>(glyph), true));
  p.setPen(colour);
  for (int i = 0; i < n; ++i) {
    const double a = -std::numbers::pi / 2 - span / 2 + span * (i + 0.5) / n;
    p.save();
    p.translate(centre + QPointF(std::cos(a), std::sin(a)) * ring_radius);
    p.rotate(a * 180 / std::numbers::pi + 90);
    p.drawText(QRectF(-radius * 0.2, -radius * 0.16, radius * 0.4, radius * 0.32), Qt::AlignCenter, ring_text.mid(i, 1));
    p.restore();
  }
  p.setFont(cjk_font(static_cast<int>(radius * 0.2), true));
  p.drawText(QRectF(centre.x() - radius * 0.6, centre.y() + radius * 0.32, radius * 1.2, radius * 0.3), Qt::AlignCenter,
             foot_text);
  p.restore();
}

void draw_stamp(QPainter& p, QPointF centre, const QString& text, qreal pixel_size, qreal angle, const QColor& colour) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(centre);
  p.rotate(angle);
  const QFont font = cjk_font(static_cast<int>(pixel_size), true, 115);
  p.setFont(font);
  const qreal w = QFontMetricsF(font).horizontalAdvance(text) + pixel_size * 1.2;
  const qreal h = pixel_size * 1.9;
  const QRectF box(-w / 2, -h / 2, w, h);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(colour, pixel_size * 0.13));
  p.drawRoundedRect(box, pixel_size * 0.2, pixel_size * 0.2);
  p.setPen(QPen(colour, pixel_size * 0.05));
  p.drawRoundedRect(box.adjusted(pixel_size * 0.22, pixel_size * 0.22, -pixel_size * 0.22, -pixel_size * 0.22),
                    pixel_size * 0.1, pixel_size * 0.1);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
  p.restore();
}

QRectF draw_frame(QPainter& p, const QRectF& rect, const QColor& accent, const QColor& paper) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const qreal band = std::max<qreal>(10, std::min(rect.width(), rect.height()) * 0.028);
  const QRectF outer = rect;
  const QRectF inner = rect.adjusted(band, band, -band, -band);
  p.setPen(Qt::NoPen);
  QPainterPath ring;
  ring.addRect(outer);
  ring.addRect(inner);
  p.setBrush(accent);
  p.drawPath(ring);

  // A chain of diamonds along the band, in the paper's colour.
  p.setBrush(paper);
  const qreal step = band * 1.6, half = band * 0.32;
  auto diamond = [&](QPointF c) {
    p.drawPolygon(QPolygonF({c + QPointF(0, -half), c + QPointF(half, 0), c + QPointF(0, half), c + QPointF(-half, 0)}));
  };
  for (qreal x = outer.left() + band * 1.5; x < outer.right() - band; x += step) {
    diamond({x, outer.top() + band / 2});
    diamond({x, outer.bottom() - band / 2});
  }
  for (qreal y = outer.top() + band * 1.5; y < outer.bottom() - band; y += step) {
    diamond({outer.left() + band / 2, y});
    diamond({outer.right() - band / 2, y});
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(accent, 1.6));
  const QRectF rule = inner.adjusted(band * 0.5, band * 0.5, -band * 0.5, -band * 0.5);
  p.drawRect(rule);

  // Corner pieces: a quarter rosette in each corner of the inner rule.
  p.setPen(QPen(accent, 1.4));
  const qreal r = band * 2.2;
  const QPointF corners[] = {rule.topLeft(), rule.topRight(), rule.bottomRight(), rule.bottomLeft()};
  for (int i = 0; i < 4; ++i) {
    p.save();
    p.translate(corners[i]);
    p.rotate(90.0 * i);
    for (qreal k : {1.0, 0.7, 0.4}) p.drawArc(QRectF(-r * k, -r * k, 2 * r * k, 2 * r * k), -90 * 16, 90 * 16);
    p.setBrush(accent);
    p.drawEllipse(QPointF(r * 0.25, r * 0.25), band * 0.18, band * 0.18);
    p.setBrush(Qt::NoBrush);
    p.restore();
  }
  p.restore();
  return rule;
}

void draw_guilloche(QPainter& p, const QRectF& rect, const QColor& colour) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(rect);
  p.setBrush(Qt::NoBrush);
  QColor line = colour;
  line.setAlpha(34);
  p.setPen(QPen(line, 1));
  const qreal amplitude = rect.height() * 0.05;
  for (int k = 0; k < 26; ++k) {
    QPainterPath wave;
    const qreal base = rect.top() + rect.height() * (k + 0.5) / 26;
    for (qreal x = rect.left(); x <= rect.right() + 4; x += 4) {
      const qreal t = (x - rect.left()) / rect.width() * 6 * std::numbers::pi;
      const QPointF pt(x, base + amplitude * std::sin(t + k * 0.5) * std::cos(t * 0.33 + k * 0.2));
      if (x == rect.left()) wave.moveTo(pt); else wave.lineTo(pt);
    }
    p.drawPath(wave);
  }
  p.restore();
}

void draw_barcode(QPainter& p, const QRectF& rect, std::uint32_t seed, const QColor& ink) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const qreal unit = std::max<qreal>(1, rect.width() / 140);
  qreal x = rect.left();
  bool bar = true;
  while (x < rect.right()) {
    seed = seed * 1664525u + 1013904223u;
    const qreal w = unit * (1 + (seed >> 28) % 3);
    if (bar) p.drawRect(QRectF(x, rect.top(), std::min(w, rect.right() - x), rect.height()));
    x += w;
    bar = !bar;
  }
  p.restore();
}

std::uint32_t text_hash(const QString& text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char b : text.toUtf8()) {
    h ^= b;
    h *= 16777619u;
  }
  return h;
}

}  // namespace miaohui
