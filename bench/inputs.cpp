/*
 * Builds the synthetic pictures that the benchmarks decode and that the process benchmark serves.
 * scene_rgb draws an RGB scene from a seed, and each make_ function turns that scene into one file
 * format through the test picture writers. The 8-bit formats (BMP, PCX, GIF) map the scene onto
 * one fixed 256-entry palette, a 6x6x6 colour cube followed by greys, so indices and palette
 * always agree. The noise is a seeded xorshift, so the same arguments give the same bytes on every
 * run.
 */
#include "inputs.h"

#include <algorithm>
#include <cstring>

#include "support/picture_writer/bitmap.h"
#include "support/picture_writer/encode.h"
#include "support/picture_writer/gif.h"

namespace miaohui::bench {

namespace {

// 6x6x6 colour cube plus greys: the palette of the 8-bit pictures.
std::vector<test::Rgb> cube_palette() {
  // Entries 0 to 215 are the cube, with index i = r*36 + g*6 + b and each level times 51, so 0..5
  // spans 0..255; for example, 215 is (5,5,5), which is white.
  std::vector<test::Rgb> pal(256);
  for (int i = 0; i < 216; ++i) {
    pal[i] = {static_cast<std::uint8_t>((i / 36) * 51), static_cast<std::uint8_t>((i / 6 % 6) * 51),
              static_cast<std::uint8_t>((i % 6) * 51)};
  }
  for (int i = 216; i < 256; ++i) {
    // The 40 greys spread over 0..255: i = 216 gives 0 and i = 255 gives 39*255/39 = 255.
    const auto g = static_cast<std::uint8_t>((i - 216) * 255 / 39);
    pal[i] = {g, g, g};
  }
  return pal;
}

std::uint8_t cube_index(const std::uint8_t* rgb) {
  // Quantizes each channel to a level 0..5 by dividing by 51, so only cube indices 0..215 come out
  // and never the greys; for example, (220,60,40) gives 4*36 + 1*6 + 0 = 150.
  return static_cast<std::uint8_t>((rgb[0] / 51) * 36 + (rgb[1] / 51) * 6 + rgb[2] / 51);
}

std::vector<std::uint8_t> indexed(int width, int height, int seed) {
  const auto rgb = scene_rgb(width, height, seed);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = cube_index(&rgb[i * 3]);
  return out;
}

}  // namespace

std::vector<std::uint8_t> scene_rgb(int width, int height, int seed) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  std::uint32_t noise = 2463534242u * static_cast<std::uint32_t>(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // One xorshift32 step (shifts 13, 17, 5); its low four bits become noise from -8 to 7, added
      // to all three channels.
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const int n = static_cast<int>(noise & 15) - 8;
      // The disc has radius height/3 and moves 7 px left for each unit of seed, and the 40 px
      // diagonal stripes shift by 11 per seed, so GIF frames with seeds 1..20 differ from each
      // other.
      const int dx = x - width / 2 - seed * 7, dy = y - height / 2;
      const bool disc = dx * dx + dy * dy < (height / 3) * (height / 3);
      const bool band = ((x + y + seed * 11) / 40) % 2 == 0;
      auto* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // Inside the disc the colour is a fixed red with a green ramp down the picture; outside it,
      // red ramps across x, blue ramps down y, and green alternates between stripes. The clamp
      // keeps the noise inside a byte.
      const int r = disc ? 220 : x * 255 / width;
      const int g = disc ? 60 + y * 100 / height : (band ? 180 : 90);
      const int b = disc ? 40 : y * 255 / height;
      p[0] = static_cast<std::uint8_t>(std::clamp(r + n, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(g + n, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(b + n, 0, 255));
    }
  }
  return rgb;
}

Bytes make_jpeg(int width, int height, int quality) {
  test::JpegOptions options;
  options.quality = quality;
  return test::encode_jpeg(width, height, test::JpegKind::rgb, scene_rgb(width, height), options);
}

Bytes make_png_rgba(int width, int height) {
  const auto rgb = scene_rgb(width, height);
  std::vector<test::Rgba> rgba(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    // i % width is the column, so alpha falls from 255 at the left edge to about half at the
    // right: for width 1000 and column 999, 999*255/1000/2 = 127, which gives alpha 128.
    const auto alpha = 255 - (i % static_cast<std::size_t>(width)) * 255 / width / 2;
    rgba[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], static_cast<std::uint8_t>(alpha)};
  }
  return test::encode_png(width, height, rgba, true);
}

Bytes make_bmp(int width, int height, int bits_per_pixel) {
  // Any depth other than 8 gives a 24-bit BMP.
  if (bits_per_pixel != 8) return test::make_bmp24(width, height, scene_rgb(width, height));
  std::vector<test::Rgba> palette;
  for (const test::Rgb& c : cube_palette()) palette.push_back({c[0], c[1], c[2], 255});
  // BMP stores the last row first, one index byte per pixel, with all 256 palette entries written.
  const Bytes rows = test::bottom_up_rows(width, height, 1, indexed(width, height, 1));
  return test::make_bmp(width, height, 8, palette, rows, 256);
}

Bytes make_pcx8(int width, int height) {
  return test::make_pcx8(width, height, indexed(width, height, 1), cube_palette());
}

Bytes make_gif(int width, int height, int frames) {
  test::GifWriter gif(width, height, cube_palette());
  for (int f = 0; f < frames; ++f) {
    test::CraftedImage image;
    image.width = width;
    image.height = height;
    // Seeds f+1 run 1..frames, so the disc and the stripes move from frame to frame.
    image.indices = indexed(width, height, f + 1);
    gif.control(5, 1).image(image);  // 1: the frame stays, the next one draws over it
  }
  return gif.finish();
}

Bytes make_ico32(int size) {
  const auto rgb = scene_rgb(size, size);
  Bytes bgra(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * size + x;
      const int dx = x - size / 2, dy = y - size / 2;
      // The colour bytes are swapped into B,G,R order. Alpha is 255 inside the circle of radius
      // size/2, since size*size/4 is (size/2)^2, and 0 outside it.
      bgra[i * 4] = rgb[i * 3 + 2];
      bgra[i * 4 + 1] = rgb[i * 3 + 1];
      bgra[i * 4 + 2] = rgb[i * 3];
      bgra[i * 4 + 3] = dx * dx + dy * dy < size * size / 4 ? 255 : 0;
    }
  }
  const Bytes colour_rows = test::bottom_up_rows(size, size, 4, bgra);
  // The mask's bits come from a callback that returns false for every pixel.
  const Bytes mask_rows = test::bottom_up_bits(size, size, [](int, int) { return false; });
  // The directory's width byte can only hold up to 255, so a 256-pixel icon is written as 0.
  const auto width_byte = static_cast<std::uint8_t>(size >= 256 ? 0 : size);
  return test::make_icon({{width_byte, 0, test::icon_bitmap(size, size, 32, {}, colour_rows, mask_rows)}});
}

}  // namespace miaohui::bench
