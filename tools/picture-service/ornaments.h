#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;

namespace miaohui {

// The Chinese face (WenQuanYi Zen Hei) at a pixel size.
QFont cjk_font(int pixel_size, bool bold = false, qreal letter_spacing_percent = 100);

// Draws text in rect at the largest pixel size up to max_px whose width fits the rect, but
// not under min_px; text still too wide is elided. Bold text is filled and outlined as a path,
// since large glyphs lose a synthesised bold. Returns the pixel size used.
int draw_fitted_text(QPainter& painter, const QRectF& rect, const QString& text, int max_px, int min_px,
                     bool bold, Qt::Alignment alignment = Qt::AlignCenter);

// Bold text fitted to a rect as draw_fitted_text does it, made once and drawn in several colours.
struct BoldText {
  QPainterPath outline;              // of the regular face; drawing widens it
  std::vector<QPainterPath> pieces;  // the outline a few characters at a time
  int pixel_size = 0;
};
BoldText fit_bold_text(const QRectF& rect, const QString& text, int max_px, int min_px,
                       Qt::Alignment alignment = Qt::AlignCenter);
// How the widening is filled. `one_mask` rasterises the outline once and reads the moved copies
// from it between pixels: a ninth of the work, edges a shade softer. `each_offset` fills the
// outline at every offset: sharper edges, which a palette picture (GIF) codes in fewer bytes.
enum class BoldFill { one_mask, each_offset };

void draw_bold_text(QPainter& painter, const BoldText& text, const QColor& colour,
                    BoldFill fill = BoldFill::one_mask);

// Bold fitted text (as draw_fitted_text draws it) for texts that come again and again, such as
// an option's words: drawn once into an image, kept (a thread keeps up to 256), and laid where
// it goes. The pixels are those of drawing it there, up to rounding.
void draw_kept_bold_text(QPainter& painter, const QRectF& rect, const QString& text, int max_px, int min_px,
                         Qt::Alignment alignment = Qt::AlignCenter);

// draw_bold_text for text drawn the same several times in a row (a banner's frames): the last
// text a thread drew is kept as an image and laid again while the text, its place and colour
// stay the same. Filled at each offset, for the banners' palettes.
void draw_bold_text_again(QPainter& painter, const BoldText& text, const QColor& colour);

// Draws one line of text in rect as a filled outline, in the pen's colour. Unlike drawText it
// takes nothing from a glyph cache, so the pixels never depend on what the thread drew before.
void draw_text_path(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QFont& font,
                    const QString& text);

// A name made safe to draw: control characters become spaces, an empty name a placeholder.
QString drawable_name(const QString& name);

// A red round seal: the ring text along its upper rim, a star in the middle, the foot text below.
void draw_seal(QPainter& painter, QPointF centre, qreal radius, const QString& ring_text,
               const QString& foot_text, const QColor& colour);

// A rectangular ink stamp, tilted by angle degrees.
void draw_stamp(QPainter& painter, QPointF centre, const QString& text, qreal pixel_size, qreal angle,
                const QColor& colour);

// A document frame inside rect: a broad patterned band, a thin rule inside it with corner
// pieces. Returns the rule's rectangle.
QRectF draw_frame(QPainter& painter, const QRectF& rect, const QColor& accent, const QColor& paper);

// Fine wavy security lines over rect.
void draw_guilloche(QPainter& painter, const QRectF& rect, const QColor& colour);

// Bars of varying width, the same for the same seed.
void draw_barcode(QPainter& painter, const QRectF& rect, std::uint32_t seed, const QColor& ink);

// A 32-bit FNV-1a hash, for serial numbers and barcodes that stay the same for a request.
std::uint32_t text_hash(const QString& text);

}  // namespace miaohui
