// picture-seeds DIR: writes small pictures of every kind the decoders read into DIR, the
// seeds from which a reproducible fuzz round starts on any machine.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/picture_writer/bitmap.h"
#include "support/picture_writer/encode.h"
#include "support/picture_writer/gif.h"

namespace {

using namespace miaohui;
using namespace miaohui::test;

// Every seed shares this 13 x 7 size; with odd sides, BMP rows need padding and JPEG blocks run
// past the picture's edges.
constexpr int width = 13;
constexpr int height = 7;

// Colour indices of a width x height picture: diagonal bands over `colours` entries.
std::vector<std::uint8_t> bands(int colours, int shift = 0) {
  // Indices run row by row from the top, one per pixel, 91 in all; (x + y + shift) / 2 makes
  // diagonal bands two pixels wide, e.g. x 3, y 2, shift 0 gives 5 / 2 = 2, index 2 of 4.
  std::vector<std::uint8_t> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out.push_back(static_cast<std::uint8_t>((x + y + shift) / 2 % colours));
  }
  return out;
}

// 3 or 4 bytes a pixel of a gradient.
std::vector<std::uint8_t> samples(int per_pixel) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < width * height; ++i) {
    // Channel c rises by 7 + 5c a pixel and wraps at 256: pixel 40, channel 0 gives 280, stored as
    // 24.
    for (int c = 0; c < per_pixel; ++c) out.push_back(static_cast<std::uint8_t>(i * (7 + 5 * c)));
  }
  return out;
}

std::vector<Rgba> rgba_pixels() {
  std::vector<Rgba> out;
  for (int i = 0; i < width * height; ++i) {
    // Alpha falls by 2 a pixel, from 255 down to 75 at the last pixel, so it never reaches 0; red
    // wraps at 256 past pixel 85.
    out.push_back({std::uint8_t(i * 3), std::uint8_t(i * 11), 90, std::uint8_t(255 - i * 2)});
  }
  return out;
}

// The same four colours twice: as Rgb for the GIF and PCX writers, and as opaque Rgba for the BMP
// and icon palettes.
const std::vector<Rgb> four = {black, red, green, white};
const std::vector<Rgba> four_rgba = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 255}};

Bytes gif_still() {
  // The image sits at 1, 1 on a screen two pixels larger each way, leaving a one-pixel border; it
  // is interlaced and uses its own table, whose first entry differs from the global one.
  CraftedImage image;
  image.left = 1;
  image.top = 1;
  image.width = width;
  image.height = height;
  image.indices = bands(4);
  image.interlaced = true;
  image.local_table = {blue, red, green, white};
  return GifWriter(width + 2, height + 2, four).comment("seed").image(image).finish();
}

Bytes gif_animation() {
  GifWriter gif(width, height, four);
  // Each frame shifts the bands by one more pixel, so no two frames match.
  for (int frame = 0; frame < 3; ++frame) {
    CraftedImage image;
    image.width = width;
    image.height = height;
    image.indices = bands(4, frame);
    gif.control(3, frame + 1, frame == 1 ? 0 : -1).image(image);
  }
  return gif.finish();
}

Bytes icon_of_bitmap(int bits) {
  const auto indices = bands(4);
  Bytes rows;
  // A 32-bit icon takes four samples a pixel and no palette; any other depth takes one index byte
  // a pixel with the four-entry palette.
  if (bits == 32) {
    rows = bottom_up_rows(width, height, 4, samples(4));
  } else {
    rows = bottom_up_rows(width, height, 1, indices);
  }
  // The AND mask is set where (x ^ y) % 5 is 0.
  const Bytes mask = bottom_up_bits(width, height, [](int x, int y) { return (x ^ y) % 5 == 0; });
  const auto palette = bits == 32 ? std::vector<Rgba>{} : four_rgba;
  return make_icon({{width, 0, icon_bitmap(width, height, bits, palette, rows, mask)}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture-seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // Does nothing when the directory already exists.
  std::filesystem::create_directories(dir);
  JpegOptions progressive;
  progressive.progressive = true;
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"indexed.bmp", make_bmp(width, height, 8, four_rgba, bottom_up_rows(width, height, 1, bands(4)), 4)},
      {"rgb.bmp", make_bmp24(width, height, samples(3))},
      {"still.gif", gif_still()},
      {"animation.gif", gif_animation()},
      {"indexed.pcx", make_pcx8(width, height, bands(4), four)},
      {"bits.pcx", make_pcx1(width, height, [](int x, int y) { return (x + y) % 3 == 0; })},
      {"baseline.jpg", encode_jpeg(width, height, JpegKind::rgb, samples(3))},
      {"progressive.jpg", encode_jpeg(width, height, JpegKind::rgb, samples(3), progressive)},
      {"grey.jpg", encode_jpeg(width, height, JpegKind::grey, samples(1))},
      {"ycck.jpg", encode_jpeg(width, height, JpegKind::ycck, samples(4))},
      {"rgba.png", encode_png(width, height, rgba_pixels(), true)},
      {"deep.png", encode_png16(width, height, std::vector<std::uint16_t>(width * height * 4, 40000), true)},
      {"indexed.ico", icon_of_bitmap(8)},
      {"alpha.ico", icon_of_bitmap(32)},
      {"png.cur", make_icon({{width, 0, encode_png(width, height, rgba_pixels(), true)}}, 2)},
  };
  // The first failed write ends the program with status 1; files written before it stay in place.
  for (const auto& [name, bytes] : files) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "picture-seeds: cannot write %s\n", (dir / name).c_str());
      return 1;
    }
  }
  return 0;
}
