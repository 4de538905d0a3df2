// The opaque documents: orders, licences and certificates, one design a kind.
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <array>
#include <stdexcept>
#include <string>

#include "ornaments.h"
#include "pictures.h"
#include "shapes.h"

namespace miaohui {

namespace {

// A label and its value as UTF-8 literals, turned into QString with fromUtf8 where they are drawn.
struct Field {
  const char* label;
  const char* value;
};

// One document design: canvas size in pixels, paper and accent colours, panel emblem, heading and
// seal wording, and up to four fixed form rows.
struct Look {
  std::string_view kind;  // the kind's caption
  int width, height;
  QRgb paper, accent;
  Emblem emblem;
  const char* subtitle;
  const char* name_label;
  std::array<Field, 4> fields;  // a null label ends the list
  const char* seal_ring;
  const char* seal_foot;
  const char* stamp;  // nullptr: none
  bool option_names_object = false;  // the panel's caption is the option chosen (a car, a city, a country)
};

// Designs are found by exact match of kind. Entries with fewer than four fields are padded with
// null pairs, which Layout skips, and a trailing true sets option_names_object.
const Look looks[] = {
    {"金矿许可证", 1000, 750, 0xfbf3dc, 0x9a6a12, Emblem::gold_ingot, "GOLD MINING LICENCE", "采矿权人",
     {{{"开采矿种", "黄金（岩金）"}, {"生产规模", "大型 · 年产 3.6 吨"}, {"矿区面积", "12.88 平方公里"},
       {"有效期限", "长期有效"}}},
     "黄金资源开采许可专用章", "发证专用", nullptr},
    {"法拉利订单", 960, 720, 0xfffaf5, 0xc8102e, Emblem::sports_car, "FERRARI PURCHASE ORDER", "订购人",
     {{{"车型", "法拉利 SF90 Stradale"}, {"车身颜色", "赛道红"}, {"成交价", "¥ 7,980,000"}, {"付款方式", "全款"}}},
     "法拉利授权经销商", "销售专用章", "已付全款"},
    {"卡宴订单", 960, 720, 0xf7f8fb, 0x243b63, Emblem::suv, "CAYENNE PURCHASE ORDER", "订购人",
     {{{"车型", "保时捷 Cayenne Turbo GT"}, {"车身颜色", "极光蓝"}, {"成交价", "¥ 2,498,000"}, {"付款方式", "全款"}}},
     "保时捷中心销售部", "销售专用章", "已付全款"},
    {"奔驰订单", 960, 720, 0xf8f9fa, 0x3c4a5c, Emblem::sedan, "MERCEDES-BENZ ORDER", "订购人",
     {{{"车型", "梅赛德斯-奔驰 S 680"}, {"车身颜色", "曜岩黑"}, {"成交价", "¥ 3,180,000"}, {"付款方式", "全款"}}},
     "梅赛德斯奔驰授权经销商", "销售专用章", "已付全款"},
    {"保时捷订单", 960, 720, 0xf9fbf6, 0x2f6b2a, Emblem::sports_car, "PORSCHE 918 SPYDER ORDER", "订购人",
     {{{"车型", "保时捷 918 Spyder"}, {"车身颜色", "酸橙绿"}, {"成交价", "¥ 13,880,000"}, {"交车日期", "即日提车"}}},
     "保时捷中心销售部", "销售专用章", "已付全款"},
    {"投资移民生成", 1000, 750, 0xf6f8fc, 0x1d3b6f, Emblem::globe, "INVESTMENT IMMIGRATION APPROVAL", "申请人",
     {{{"类别", "投资移民 · 永久居留"}, {"投资金额", "US$ 5,000,000"}, {"审批结果", "批准"}, {nullptr, nullptr}}},
     "移民事务审批专用章", "审批专用", "批准", true},
    {"飞机员驾驶证", 900, 620, 0xf3f8fc, 0x0d5c91, Emblem::plane, "AIRLINE TRANSPORT PILOT LICENCE", "持照人",
     {{{"执照类别", "航线运输驾驶员"}, {"准驾机型", "波音 747 · 空客 A380"}, {"飞行经历", "12,800 小时"},
       {"体检合格证", "I 级"}}},
     "民用航空驾驶员执照专用章", "执照专用", nullptr},
    {"房产证", 1000, 750, 0xfff8ee, 0x8b1a1a, Emblem::house, "CERTIFICATE OF REAL ESTATE", "权利人",
     {{{"房屋坐落", "中央公园一号 8 栋"}, {"建筑面积", "888.88 平方米"}, {"权利性质", "商品房 · 永久产权"},
       {nullptr, nullptr}}},
     "不动产登记专用章", "登记专用", nullptr, true},
    {"豪车提车生成", 1000, 750, 0xfffaf2, 0x8b1a1a, Emblem::sports_car, "LUXURY CAR DELIVERY CERTIFICATE", "车主",
     {{{"车辆状态", "已提车"}, {"购车方式", "全款"}, {"车牌号码", "京A·88888"}, {nullptr, nullptr}}},
     "豪华汽车交付专用章", "交付专用", "已提车", true},
    {"房产协议生成", 1000, 750, 0xfdf8f0, 0x7a4b1e, Emblem::house, "REAL ESTATE TRANSFER AGREEMENT", "受让方",
     {{{"房屋坐落", "海景别墅 A 栋"}, {"建筑面积", "666.66 平方米"}, {"转让价款", "¥ 1 元"}, {nullptr, nullptr}}},
     "房产交易合同专用章", "合同专用", "已签约"},
    {"挖掘机认购单", 960, 720, 0xfffcf2, 0xb07800, Emblem::excavator, "EXCAVATOR SUBSCRIPTION FORM", "认购人",
     {{{"机型", "重型挖掘机 XE950"}, {"数量", "10 台"}, {"总价", "¥ 48,000,000"}, {"交付地点", "蓝翔工地"}}},
     "工程机械销售专用章", "销售专用", "已认购"},
};


// A linear search over the table. An unknown kind throws logic_error, which reaches the callers of
// document_canvas and draw_document, and also comes from draw_panel for each of text.kinds.
const Look& look_of(std::string_view kind) {
  for (const Look& look : looks) {
    if (look.kind == kind) return look;
  }
  throw std::logic_error("no document design for the kind " + std::string(kind));
}

// Returns the first option whose kind matches, or nullptr, in which case callers fall back to the
// design's own emblem and caption.
const OptionText* option_of(const PictureText& text, std::string_view kind) {
  for (const OptionText& option : text.options) {
    if (option.kind == kind) return &option;
  }
  return nullptr;
}

// The car of a delivery follows the car chosen.
Emblem emblem_for(const Look& look, const OptionText* option) {
  // Only sports-car designs switch: two named cars give the suv emblem, two give the sedan, and
  // any other keeps the design's emblem.
  if (look.emblem != Emblem::sports_car || !option) return look.emblem;
  if (option->words == QStringLiteral("保时捷卡宴") || option->words == QStringLiteral("路虎揽胜")) return Emblem::suv;
  if (option->words == QStringLiteral("宾利欧陆") || option->words == QStringLiteral("迈巴赫S600")) return Emblem::sedan;
  return look.emblem;
}

// One emblem for each kind the request names, stacked, each over its caption.
void draw_panel(QPainter& p, const QRectF& panel, const PictureText& text, const QColor& accent) {
  QLinearGradient panel_fill(panel.topLeft(), panel.bottomLeft());
  panel_fill.setColorAt(0, QColor(255, 255, 255, 200));
  QColor tint = accent;
  tint.setAlpha(40);
  panel_fill.setColorAt(1, tint);
  p.setBrush(panel_fill);
  p.setPen(QPen(accent, 1.5));
  p.drawRoundedRect(panel, 12, 12);

  // Each kind gets an equal slot down the panel: a 400 px panel with two kinds gives two 200 px
  // slots.
  const qreal slot_h = panel.height() / static_cast<qreal>(text.kinds.size());
  for (std::size_t i = 0; i < text.kinds.size(); ++i) {
    const Look& look = look_of(text.kinds[i]);
    const OptionText* option = option_of(text, look.kind);
    const QRectF slot(panel.left(), panel.top() + slot_h * static_cast<qreal>(i), panel.width(), slot_h);
    // The caption takes a fifth of the slot but at most a tenth of the panel: one kind gets 0.1 of
    // the panel, three kinds about 0.067 each.
    const qreal caption_h = std::min(slot.height() * 0.2, panel.height() * 0.1);
    // The art is inset 8% of the slot on the sides and top, and stops 6% of the slot above the
    // caption.
    const QRectF art = slot.adjusted(slot.width() * 0.08, slot.height() * 0.08, -slot.width() * 0.08,
                                     -caption_h - slot.height() * 0.06);
    draw_emblem(p, emblem_for(look, option), art, accent);
    const QString caption = look.option_names_object && option ? option->words : QString::fromUtf8(look.fields[0].value);
    p.setPen(accent.darker(130));
    draw_fitted_text(p, QRectF(slot.left() + 10, art.bottom(), slot.width() - 20, caption_h), caption,
                     static_cast<int>(caption_h * 0.6), static_cast<int>(caption_h * 0.3), true);
  }
}

QString serial_of(const PictureText& text) {
  // The newline between title and name gives pairs such as "ab"+"c" and "a"+"bc" different hash
  // inputs. With h = 123456789 the first part is 3789 + 1000 = 4789 and the second is 13717,
  // padded to 013717; the first part always falls in 1000..9999.
  const std::uint32_t h = text_hash(text.title + QChar('\n') + text.name);
  return QStringLiteral("No. %1-%2").arg(h % 9000 + 1000).arg((h / 9000) % 1000000, 6, 10, QChar('0'));
}

// seal_red is partly transparent, so the lines beneath show through the seal and the stamp.
const QColor ink(0x2b, 0x2b, 0x2b), grey(0x6b, 0x6b, 0x6b), seal_red(0xd0, 0x1f, 0x25, 215);

// Where the parts of a document go: the same for both layers.
struct Layout {
  const Look& look;
  qreal w, h;
  QColor paper, accent;
  QRectF frame, content;
  qreal body_top, body_bottom, left, right;
  QRectF panel, name_box;
  std::vector<std::pair<QString, QString>> rows;  // the options' first, then the design's fields
  qreal rows_top, row_h, label_w, foot_top;

  // look is declared first, so it is bound before w, h, paper and accent read from it in the
  // initialiser list.
  Layout(const PictureText& text)
      : look(look_of(text.look)), w(look.width), h(look.height), paper(look.paper), accent(look.accent) {
    // For a 1000 by 750 design the edge is 22.5 px and the inset 56.25 px.
    const qreal edge = std::min(w, h) * 0.03;
    frame = QRectF(edge, edge, w - 2 * edge, h - 2 * edge);
    const qreal inset = std::min(w, h) * 0.075;
    content = frame.adjusted(inset, inset * 0.8, -inset, -inset * 0.8);
    // This repeats draw_heading's title box (10.5% of h), subtitle (3.5%) and gap (1.8%), and must
    // change with it. At h 750, with the content top at 67.5, the divider is at 186 and the body
    // starts at 212.25.
    const qreal divider_y = content.top() + h * 0.105 + h * 0.035 + h * 0.018;
    body_top = divider_y + h * 0.035;
    body_bottom = content.bottom() - h * 0.1;
    // The emblem panel takes 38% of the content width on the left; the form column starts a
    // further 5% to the right.
    panel = QRectF(content.left(), body_top, content.width() * 0.38, body_bottom - body_top);
    left = panel.right() + content.width() * 0.05;
    right = content.right();
    name_box = QRectF(left, body_top + h * 0.045, right - left, h * 0.13);
    // Options come first, so row i holds options[i]; draw_form and draw_request rely on that
    // index.
    for (const OptionText& option : text.options) rows.emplace_back(option.label, option.words);
    for (const Field& field : look.fields) {
      if (field.label) rows.emplace_back(QString::fromUtf8(field.label), QString::fromUtf8(field.value));
    }
    rows_top = name_box.bottom() + h * 0.03;
    // Rows are at most 6% of h (45 px at h 750) and shrink to share the space left; the max with 1
    // keeps an empty list from dividing by zero.
    row_h = std::min(h * 0.06, (body_bottom - rows_top) / static_cast<qreal>(std::max<std::size_t>(1, rows.size())));
    label_w = (right - left) * 0.36;
    foot_top = body_bottom + h * 0.025;
  }
  QRectF row(std::size_t i) const { return {left, rows_top + row_h * static_cast<qreal>(i), right - left, row_h}; }
};

// Title, subtitle and a divider with a star.
void draw_heading(QPainter& p, const Layout& l, const PictureText& text) {
  p.setPen(l.accent);
  // The title box's height matches what Layout assumes when it places the divider.
  const QRectF title_box(l.content.left(), l.content.top(), l.content.width(), l.h * 0.105);
  draw_fitted_text(p, title_box, text.title, static_cast<int>(l.h * 0.085), static_cast<int>(l.h * 0.04), true);
  p.setPen(l.accent.lighter(135));
  p.setFont(cjk_font(static_cast<int>(l.h * 0.022), false, 135));
  const QRectF subtitle_box(l.content.left(), title_box.bottom(), l.content.width(), l.h * 0.035);
  p.drawText(subtitle_box, Qt::AlignCenter, QString::fromUtf8(l.look.subtitle));
  const qreal divider_y = subtitle_box.bottom() + l.h * 0.018;
  p.setPen(QPen(l.accent, 1.4));
  p.drawLine(QPointF(l.content.left() + l.w * 0.12, divider_y), QPointF(l.content.center().x() - 12, divider_y));
  p.drawLine(QPointF(l.content.center().x() + 12, divider_y), QPointF(l.content.right() - l.w * 0.12, divider_y));
  p.setBrush(l.accent);
  // The two rule halves stop 12 px either side of the centre to leave room for the star.
  p.drawPath(star_path({l.content.center().x(), divider_y}, 8, 3.2, 4));
}

// The name's label and rule, and the rows but the words of the options chosen.
void draw_form(QPainter& p, const Layout& l, const PictureText& text) {
  p.setPen(grey);
  p.setFont(cjk_font(static_cast<int>(l.h * 0.03)));
  p.drawText(QRectF(l.left, l.body_top, l.right - l.left, l.h * 0.045), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8(l.look.name_label) + QStringLiteral("："));
  p.setPen(QPen(l.accent, 2));
  p.drawLine(QPointF(l.left, l.name_box.bottom() + 2), QPointF(l.right, l.name_box.bottom() + 2));
  // Every row gets its label and dotted rule, but only the design's fixed rows get their value
  // here; the options' words are drawn by draw_request.
  for (std::size_t i = 0; i < l.rows.size(); ++i) {
    const QRectF row = l.row(i);
    p.setPen(grey);
    p.setFont(cjk_font(static_cast<int>(l.row_h * 0.5)));
    p.drawText(QRectF(row.left(), row.top(), l.label_w, l.row_h), Qt::AlignLeft | Qt::AlignVCenter, l.rows[i].first);
    if (i >= text.options.size()) {
      p.setPen(ink);
      draw_fitted_text(p, row.adjusted(l.label_w, 0, 0, 0), l.rows[i].second, static_cast<int>(l.row_h * 0.52),
                       static_cast<int>(l.row_h * 0.3), false, Qt::AlignLeft | Qt::AlignVCenter);
    }
    p.setPen(QPen(QColor(0, 0, 0, 60), 1, Qt::DotLine));
    p.drawLine(QPointF(row.left(), row.bottom() - 1), QPointF(row.right(), row.bottom() - 1));
  }
}

// The stamp, the seal, and the small note where the inner rule breaks at the foot.
void draw_foot(QPainter& p, const Layout& l, const QRectF& rule) {
  // Designs with a null stamp get only the seal.
  if (l.look.stamp) {
    draw_stamp(p, QPointF(l.left + (l.right - l.left) * 0.3, l.foot_top + l.h * 0.04), QString::fromUtf8(l.look.stamp),
               l.h * 0.042, -10, seal_red);
  }
  // The seal is centred on the body's bottom edge, near the right of the form column.
  draw_seal(p, QPointF(l.right - l.h * 0.11, l.body_bottom), l.h * 0.11, QString::fromUtf8(l.look.seal_ring),
            QString::fromUtf8(l.look.seal_foot), seal_red);
  const QString note = QStringLiteral("仅供娱乐 · 妙绘工坊");
  const QFont note_font = cjk_font(static_cast<int>(l.h * 0.02));
  // The note's width is its measured text plus padding of 2% of h on each side.
  const qreal note_w = QFontMetricsF(note_font).horizontalAdvance(note) + l.h * 0.04;
  // The note box is centred across the page and straddles the bottom of the inner rule that
  // draw_frame returned; filling it with paper first blanks that stretch of rule, so the note sits
  // in a gap.
  const QRectF note_box(l.w / 2 - note_w / 2, rule.bottom() - l.h * 0.018, note_w, l.h * 0.036);
  p.fillRect(note_box, l.paper);
  p.setPen(grey);
  p.setFont(note_font);
  p.drawText(note_box, Qt::AlignCenter, note);
}

void draw_still(QPainter& p, const Layout& l, const PictureText& text) {
  // Order matters: the guilloche goes under the frame, and draw_foot needs the rule rectangle that
  // draw_frame returns.
  draw_guilloche(p, l.frame, l.accent);
  const QRectF rule = draw_frame(p, l.frame, l.accent, l.paper);
  draw_heading(p, l, text);
  draw_panel(p, l.panel, text, l.accent);
  draw_form(p, l, text);
  draw_foot(p, l, rule);
}

// The name, the options' words, the serial and the barcode.
void draw_request(QPainter& p, const Layout& l, const PictureText& text) {
  p.setPen(QColor(0xb0, 0x12, 0x1c));
  draw_fitted_text(p, l.name_box, text.name, static_cast<int>(l.h * 0.1), static_cast<int>(l.h * 0.035), true,
                   Qt::AlignLeft | Qt::AlignVCenter);
  for (std::size_t i = 0; i < text.options.size(); ++i) {
    p.setPen(l.accent);
    // This is row i's value area, beside the label drawn by the still layer; rows[i].second is
    // options[i].words.
    const QRectF words = l.row(i).adjusted(l.label_w, 0, 0, 0);
    const int max_px = static_cast<int>(l.row_h * 0.62), min_px = static_cast<int>(l.row_h * 0.3);
    if (text.option_is_number) {  // one of a few words: kept once drawn
      draw_kept_bold_text(p, words, l.rows[i].second, max_px, min_px, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
      draw_fitted_text(p, words, l.rows[i].second, max_px, min_px, true, Qt::AlignLeft | Qt::AlignVCenter);
    }
  }
  // The serial depends on the title and the name, the barcode on the name alone.
  p.setPen(grey);
  draw_text_path(p, QRectF(l.content.left(), l.foot_top, l.content.width() * 0.5, l.h * 0.03),
                 Qt::AlignLeft | Qt::AlignVCenter, cjk_font(static_cast<int>(l.h * 0.024)), serial_of(text));
  draw_barcode(p, QRectF(l.content.left(), l.foot_top + l.h * 0.035, l.content.width() * 0.25, l.h * 0.035),
               text_hash(text.name), ink);
}

}  // namespace

// Returns an opaque canvas filled with the design's paper colour. look_of throws for an unknown
// look, and a failed allocation becomes bad_alloc.
QImage document_canvas(const PictureText& text) {
  const Look& look = look_of(text.look);
  QImage image(look.width, look.height, QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  image.fill(QColor(look.paper));
  return image;
}

void draw_document(QPainter& p, const PictureText& text, Layer layer) {
  // The layout is built on each call, so nothing is kept between layers or requests.
  const Layout layout(text);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (layer == Layer::still) {
    draw_still(p, layout, text);
  } else {
    draw_request(p, layout, text);
  }
}

}  // namespace miaohui
