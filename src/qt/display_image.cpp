/*
 * Converts core colours and canvases into Qt's types for painting.
 */
#include "qt/display_image.h"

#include <QApplication>
#include <QPalette>

#include "picture/blend.h"

namespace miaohui::qt {

QRgb button_face_rgb() { return QApplication::palette().color(QPalette::Button).rgb(); }

QRgb design_rgb(std::uint32_t colour) { return paint_colour(colour, button_face_rgb()); }

QImage image_view(const Canvas& canvas) {
  // The QImage reads the rows as one block starting at row(0), width * 4 bytes apart, e.g. 400
  // bytes for a width of 100.
  return QImage(reinterpret_cast<const uchar*>(canvas.row(0)), canvas.width(), canvas.height(),
                static_cast<qsizetype>(canvas.width()) * 4, QImage::Format_RGB32);
}

}  // namespace miaohui::qt
