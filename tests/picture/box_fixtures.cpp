/*
 * Builds test pictures and colour checks for the picture tests. A PixelFn is sampled into top-down
 * RGB bytes, which the BMP and icon builders pass to the writer helpers. GIFs come from a palette
 * padded to 256 entries and frames of palette indices, and encode_with_qt writes any QImage
 * through Qt's encoders into memory. colour_near and button_face support assertions against the
 * application palette.
 */
#include "picture/box_fixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QPalette>
#include <cstdlib>

#include "support/picture_writer/gif.h"

namespace miaohui::test {

namespace {

// Alpha is dropped; only the three colour channels are kept.
Rgb rgb_of(QRgb c) {
  return {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
          static_cast<std::uint8_t>(qBlue(c))};
}

// RGB samples, 3 bytes a pixel, top row first.
Bytes rgb_samples(int width, int height, const PixelFn& pixel) {
  Bytes rgb;
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = rgb_of(pixel(x, y));
      rgb.insert(rgb.end(), c.begin(), c.end());
    }
  }
  return rgb;
}

}  // namespace

QRgb Quadrants::at(int x, int y, int w, int h) const {
  // Halves round down: with w 5, columns 0 and 1 are left and columns 2 to 4 are right.
  const bool right = x >= w / 2, bottom = y >= h / 2;
  if (bottom) return right ? bottom_right : bottom_left;
  return right ? top_right : top_left;
}

Bytes make_bmp(int width, int height, const PixelFn& pixel) {
  return make_bmp24(width, height, rgb_samples(width, height, pixel));
}

Bytes encode_with_qt(const QImage& image, const char* format, int quality) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  // An encoder failure gives empty Bytes.
  if (!image.save(&buffer, format, quality)) return {};
  return Bytes(data.begin(), data.end());
}

Bytes make_gif(int width, int height, const std::vector<QRgb>& palette,
               const std::vector<GifFrame>& frames) {
  // Entries not given stay black, and palette entries past 256 are dropped.
  std::vector<Rgb> table(256, black);
  for (std::size_t i = 0; i < palette.size() && i < table.size(); ++i) table[i] = rgb_of(palette[i]);
  GifWriter gif(width, height, table);
  for (const GifFrame& frame : frames) {
    CraftedImage image;
    image.width = width;
    image.height = height;
    image.indices = frame.indices;
    gif.control(frame.delay_cs, 0, frame.transparent).image(image);
  }
  return gif.finish();
}

Bytes make_solid_gif(int width, int height, const std::vector<QRgb>& colours, int delay_cs) {
  std::vector<GifFrame> frames;
  for (std::size_t k = 0; k < colours.size(); ++k) {
    GifFrame frame;
    // Frame k uses index k in every pixel, so it is solid colours[k].
    frame.indices.assign(static_cast<std::size_t>(width * height), static_cast<std::uint8_t>(k));
    frame.delay_cs = delay_cs;
    frames.push_back(std::move(frame));
  }
  return make_gif(width, height, colours, frames);
}

Bytes make_icon(int type, QRgb colour, const std::function<bool(int x, int y)>& transparent) {
  constexpr int side = 32;
  // Transparent pixels get colour 0 in the colour bitmap; the mask bitmap marks them.
  const Bytes rgb = rgb_samples(side, side, [&](int x, int y) { return transparent(x, y) ? 0 : colour; });
  // Icon bitmaps store rows bottom up and samples as BGR.
  const Bytes colour_rows = bottom_up_rows(side, side, 3, bgr_from_rgb(rgb));
  const Bytes mask_rows = bottom_up_bits(side, side, transparent);
  return test::make_icon({{side, 0, icon_bitmap(side, side, 24, {}, colour_rows, mask_rows)}},
                         static_cast<unsigned>(type));
}

QRgb button_face() { return QApplication::palette().color(QPalette::Button).rgb(); }

testing::AssertionResult colour_near(QRgb actual, QRgb expected, int tolerance) {
  // Each colour channel must be within the tolerance; alpha is not compared.
  const bool near = std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
                    std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
                    std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
  if (near) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "got (" << qRed(actual) << ", " << qGreen(actual) << ", " << qBlue(actual)
         << "), expected (" << qRed(expected) << ", " << qGreen(expected) << ", "
         << qBlue(expected) << ") within " << tolerance;
}

QImage solid_image(int width, int height, QRgb colour) {
  // Format_RGB32 has no alpha, so the image is opaque.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

}  // namespace miaohui::test
