// The love-confession banners: hearts for 美女表白 and 帅哥表白, a lit tower for 楼宇表白.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "ornaments.h"
#include "pictures.h"
#include "shapes.h"

namespace miaohui {

namespace {

// Small fixed scatter, the same for every request, so the frames join up when they loop.
qreal scatter(int i, int salt) { return std::fmod(std::abs(std::sin(i * 12.9898 + salt * 78.233)) * 43758.5453, 1.0); }

bool from_her(const PictureText& text) { return text.look == "美女表白"; }
bool is_tower(const PictureText& text) { return text.look == "楼宇表白"; }

namespace hearts {

constexpr int width = 540, height = 480;
const QPointF centre(width / 2.0, 245);

QColor back(const PictureText& text) { return from_her(text) ? QColor(0xff, 0xd9, 0xe6) : QColor(0xdc, 0xe2, 0xff); }

// The big heart beats.
QRectF heart_box(int frame) {
  const qreal t = static_cast<qreal>(frame) / confession_frames;
  const qreal beat = 1 + 0.07 * std::sin(2 * std::numbers::pi * t);
  return {centre.x() - 175 * beat, centre.y() - 140 * beat, 350 * beat, 300 * beat};
}

void draw_still(QPainter& p, const PictureText& text, int frame) {
  const QColor deep = from_her(text) ? QColor(0xd6, 0x1f, 0x69) : QColor(0x4b, 0x3f, 0xb8);
  const qreal t = static_cast<qreal>(frame) / confession_frames;

  // Hearts rising; each climbs a whole number of laps in one loop of the animation.
  for (int i = 0; i < 16; ++i) {
    const qreal size = 18 + 26 * scatter(i, 1);
    const qreal laps = 1 + (i % 2);
    const qreal span = height + 2 * size;
    const qreal y = std::fmod(scatter(i, 2) * span - t * laps * span + 2 * span, span) - size;
    const qreal x = 20 + (width - 40) * scatter(i, 3) + 8 * std::sin(2 * std::numbers::pi * (t + scatter(i, 4)));
    QColor c = i % 3 == 0 ? QColor(0xff, 0x7a, 0xa8) : i % 3 == 1 ? QColor(0xff, 0xa8, 0xc8) : QColor(0xff, 0x4d, 0x7e);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(heart_path(QRectF(x - size / 2, y - size / 2, size, size * 0.9)));
  }

  // Ribbon with the caption.
  const QRectF ribbon(width / 2.0 - 130, 18, 260, 52);
  p.setBrush(deep);
  p.drawRoundedRect(ribbon, 26, 26);
  p.setPen(Qt::white);
  p.setFont(cjk_font(32, true, 120));
  p.drawText(ribbon, Qt::AlignCenter, text.title);

  const QRectF box = heart_box(frame);
  QRadialGradient red(centre - QPointF(60, 60), 260);
  red.setColorAt(0, QColor(0xff, 0x5c, 0x7c));
  red.setColorAt(1, QColor(0xc4, 0x0a, 0x2e));
  p.setPen(QPen(Qt::white, 6));
  p.setBrush(red);
  p.drawPath(heart_path(box));
  p.setPen(Qt::white);
  p.setFont(cjk_font(30, true));
  p.drawText(QRectF(box.left(), centre.y() + 20, box.width(), 44), Qt::AlignCenter, QStringLiteral("我喜欢你"));

  p.setPen(deep);
  p.setFont(cjk_font(28, true));
  p.drawText(QRectF(0, height - 70, width, 50), Qt::AlignCenter,
             from_her(text) ? QStringLiteral("做我男朋友好吗？") : QStringLiteral("做我女朋友好吗？"));
}

// The name on the heart, centred and fitted to the heart at its narrowest, so that it is the same
// text in every frame: drawn once, laid eight times.
void draw_request(QPainter& p, const PictureText& text, int /*frame*/) {
  qreal narrowest = heart_box(0).width();
  for (int i = 1; i < confession_frames; ++i) narrowest = std::min(narrowest, heart_box(i).width());
  const QRectF name(centre.x() - narrowest / 2 + 55, centre.y() - 70, narrowest - 110, 90);
  draw_bold_text_again(p, fit_bold_text(name, text.name, 70, 22), Qt::white);
}

}  // namespace hearts

namespace tower {

constexpr int width = 480, height = 560;
const QRectF building(130, 150, 220, height - 150);
const QRectF screen = building.adjusted(14, 30, -14, -(building.height() - 330));
const QColor hues[] = {{0xff, 0x4d, 0x88}, {0xff, 0x2b, 0x2b}, {0xff, 0xd2, 0x3f}, {0xff, 0x7a, 0xd9}};
const QColor screen_black(0x0a, 0x0c, 0x1c);

// Sky, stars that twinkle in turns, the moon, and the skyline with a few lit windows.
void draw_night(QPainter& p, int frame) {
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(0x07, 0x0b, 0x26));
  sky.setColorAt(1, QColor(0x2b, 0x18, 0x50));
  p.fillRect(QRectF(0, 0, width, height), sky);

  p.setPen(Qt::NoPen);
  for (int i = 0; i < 46; ++i) {
    const bool bright = (i + frame) % 4 == 0;
    p.setBrush(QColor(255, 255, 255, bright ? 255 : 120));
    p.drawEllipse(QPointF(width * scatter(i, 5), 300 * scatter(i, 6)), bright ? 2.0 : 1.1, bright ? 2.0 : 1.1);
  }
  QPainterPath moon;
  moon.addEllipse(QPointF(405, 70), 30, 30);
  QPainterPath bite;
  bite.addEllipse(QPointF(392, 60), 28, 28);
  p.setBrush(QColor(0xff, 0xf1, 0xb8));
  p.drawPath(moon.subtracted(bite));

  const QColor far(0x14, 0x1a, 0x38);
  const int skyline[][3] = {{0, 380, 70}, {60, 330, 60}, {350, 350, 70}, {410, 300, 70}, {-10, 440, 500}};
  for (const auto& b : skyline) {
    p.setBrush(far);
    p.drawRect(QRectF(b[0], b[1], b[2], height - b[1]));
    p.setBrush(QColor(0xe8, 0xc8, 0x6a, 150));
    for (int y = b[1] + 14; y < height - 10; y += 22) {
      for (int x = b[0] + 8; x < b[0] + b[2] - 8; x += 16) {
        if (scatter(x + 7 * y, 7) > 0.72) p.drawRect(QRectF(x, y, 7, 9));
      }
    }
  }
}

// The tower with its spire and beacon, the dark facade screen with dots running round its
// edge, and the office windows below it.
void draw_building(QPainter& p, int frame) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x6a, 0x74, 0xa8));
  p.drawPolygon(QPolygonF({{232, 150}, {240, 70}, {248, 150}}));
  p.setBrush(QColor(0x1b, 0x24, 0x50));
  p.drawPolygon(QPolygonF({{150, 150}, {330, 150}, {310, 122}, {170, 122}}));
  p.drawRect(building);
  p.setBrush(frame % 2 ? QColor(0xff, 0x30, 0x30) : QColor(0x60, 0x10, 0x10));
  p.drawEllipse(QPointF(240, 70), 4, 4);

  p.setBrush(screen_black);
  p.drawRect(screen);
  int dot = 0;
  auto run_dot = [&](QPointF c) {
    p.setBrush((dot++ + frame) % 2 ? QColor(0xff, 0xe0, 0x66) : QColor(0x55, 0x40, 0x10));
    p.drawEllipse(c, 3, 3);
  };
  for (qreal x = screen.left(); x <= screen.right(); x += 12) run_dot({x, screen.top() - 7});
  for (qreal y = screen.top(); y <= screen.bottom(); y += 12) run_dot({screen.right() + 7, y});
  for (qreal x = screen.right(); x >= screen.left(); x -= 12) run_dot({x, screen.bottom() + 7});
  for (qreal y = screen.bottom(); y >= screen.top(); y -= 12) run_dot({screen.left() - 7, y});

  p.setBrush(QColor(0x3a, 0x4a, 0x90, 160));
  for (qreal y = screen.bottom() + 24; y < height - 8; y += 18) {
    for (qreal x = building.left() + 12; x < building.right() - 12; x += 20) p.drawRect(QRectF(x, y, 12, 10));
  }
}

void draw_caption(QPainter& p, const PictureText& text) {
  QPainterPath caption;
  caption.addText(0, 0, cjk_font(40, true, 120), text.title);
  caption.translate(QPointF(width / 2.0, 44) - caption.boundingRect().center());
  p.setPen(QPen(QColor(0xff, 0x4d, 0x88), 6));
  p.setBrush(Qt::NoBrush);
  p.drawPath(caption);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xf0, 0xf6));
  p.drawPath(caption);
}

void draw_still(QPainter& p, const PictureText& text, int frame) {
  draw_night(p, frame);
  draw_building(p, frame);
  draw_caption(p, text);
}

// The LED grid laid over the screen's letters: lines in the screen's colour on a transparent
// ground, drawn once (no text in it, so the same on every thread).
const QImage& led_grid() {
  static const QImage grid = [] {
    QImage image(static_cast<int>(std::ceil(screen.width())) + 2, static_cast<int>(std::ceil(screen.height())) + 2,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-screen.topLeft());
    p.setPen(QPen(screen_black, 0.8));
    for (qreal y = screen.top(); y < screen.bottom(); y += 4) p.drawLine(QPointF(screen.left(), y), QPointF(screen.right(), y));
    for (qreal x = screen.left(); x < screen.right(); x += 4) p.drawLine(QPointF(x, screen.top()), QPointF(x, screen.bottom()));
    return image;
  }();
  return grid;
}

// Text in white on a transparent ground the size of the screen (and its margin).
QImage screen_mask(const BoldText& text) {
  QImage mask(led_grid().size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  QPainter p(&mask);
  p.translate(-screen.topLeft());
  draw_bold_text(p, text, Qt::white, BoldFill::each_offset);
  return mask;
}

// A mask in a colour, laid over the screen.
void lay(QPainter& p, const QImage& mask, const QColor& colour) {
  QImage tinted = mask;
  {
    QPainter t(&tinted);
    t.setCompositionMode(QPainter::CompositionMode_SourceIn);
    t.fillRect(tinted.rect(), colour);
  }
  p.drawImage(screen.topLeft(), tinted);
}

// The name and the chosen words on the screen, changing colour, under an LED grid.
void draw_request(QPainter& p, const PictureText& text, int frame) {
  // The same for every frame of a request: drawn once (a thread remembers its last request's).
  thread_local std::pair<QString, QString> drawn_for;
  thread_local QImage name, words;
  const QString chosen = text.options.empty() ? QString() : text.options.front().words;
  if (name.isNull() || drawn_for != std::pair{text.name, chosen}) {
    name = screen_mask(fit_bold_text(QRectF(screen.left() + 10, screen.top() + 20, screen.width() - 20, 80), text.name, 60, 18));
    words = screen_mask(fit_bold_text(QRectF(screen.left() + 8, screen.top() + 120, screen.width() - 16, 150), chosen, 64, 16));
    drawn_for = {text.name, chosen};
  }
  lay(p, name, hues[frame % 4]);
  lay(p, words, hues[(frame + 2) % 4]);
  p.drawImage(screen.topLeft(), led_grid());
}

}  // namespace tower

}  // namespace

QImage confession_canvas(const PictureText& text) {
  QImage image = is_tower(text) ? QImage(tower::width, tower::height, QImage::Format_RGB32)
                                : QImage(hearts::width, hearts::height, QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  image.fill(is_tower(text) ? Qt::black : hearts::back(text));
  return image;
}

QRect confession_band(const PictureText& text, int /*frame*/) {
  // The name's box on the heart (the same rows however the heart beats), or the tower's screen,
  // with room for bold and smooth edges.
  const QRectF area = is_tower(text) ? QRectF(0, tower::screen.top(), tower::width, tower::led_grid().height())
                                     : QRectF(0, hearts::centre.y() - 70, hearts::width, 90);
  return area.toAlignedRect().adjusted(0, -4, 0, 4);
}

void draw_confession(QPainter& p, const PictureText& text, int frame, Layer layer) {
  p.setRenderHint(QPainter::Antialiasing);
  if (is_tower(text)) {
    layer == Layer::still ? tower::draw_still(p, text, frame) : tower::draw_request(p, text, frame);
  } else {
    layer == Layer::still ? hearts::draw_still(p, text, frame) : hearts::draw_request(p, text, frame);
  }
}

}  // namespace miaohui
