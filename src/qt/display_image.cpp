#include "qt/display_image.h"

#include <QApplication>
#include <QPalette>

#include "picture/blend.h"

namespace miaohui {

QRgb design_rgb(std::uint32_t colour) {
  if (colour == button_face_colour) return QApplication::palette().color(QPalette::Button).rgb();
  return opaque_from_design(colour);
}

void blend_into(const Image& image, QRgb background, QImage& target) {
  for (int y = 0; y < image.height; ++y) {
    blend_row(image, y, background, reinterpret_cast<std::uint32_t*>(target.scanLine(y)));
  }
}

QImage make_display_image(const Image& image, QRgb background) {
  const auto expected = static_cast<std::size_t>(image.width) * image.height * 4;
  if (image.empty() || image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) {
    return {};
  }
  QImage out(image.width, image.height, QImage::Format_RGB32);
  if (out.isNull()) return {};  // no memory: nothing is drawn
  blend_into(image, background, out);
  return out;
}

}  // namespace miaohui
