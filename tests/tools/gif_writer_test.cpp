/*
 * Tests GifFrames, which codes frames against still ones within one band of rows each. Its output
 * is decoded with giflib, and the indices are compared with those computed from the pixels and
 * with encode_gif's output for the whole frames. A second test checks that frames differing from
 * the stills in count, size or format give empty output.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace miaohui {
namespace {

// A palette whose colours are told apart at 5 bits a channel: index i is (i, 255 - i, i * 7).
GifPalette test_palette() {
  GifPalette palette;
  for (int i = 0; i < 256; ++i) {
    palette.colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                    static_cast<std::uint8_t>(i * 7)};
  }
  // Every 15-bit bin (five bits per channel) maps to its own low 8 bits.
  for (int bin = 0; bin < (1 << 15); ++bin) palette.index_of_bin[static_cast<std::size_t>(bin)] = static_cast<std::uint8_t>(bin & 0xFF);
  return palette;
}

// A colour whose bin maps to index in test_palette.
QRgb colour_of(int index) { return qRgb((index >> 5) << 3, 0, (index & 31) << 3); }

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::vector<std::uint8_t>> frames;
};

// giflib's read callback: UserData holds the vector and the read offset. Near the end it copies
// only what remains and returns that shorter count.
int read_from(GifFileType* gif, GifByteType* to, int length) {
  auto* source = static_cast<std::pair<const std::vector<std::uint8_t>*, std::size_t>*>(gif->UserData);
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(length), source->first->size() - source->second);
  std::memcpy(to, source->first->data() + source->second, n);
  source->second += n;
  return static_cast<int>(n);
}

// Decoded by giflib, a decoder of its own.
Decoded decode(const std::vector<std::uint8_t>& bytes) {
  std::pair<const std::vector<std::uint8_t>*, std::size_t> source{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read_from, &error);
  Decoded out;
  // If opening or reading fails, out keeps width 0 and no frames, which the ASSERTs in the test
  // catch.
  if (!gif) return out;
  if (DGifSlurp(gif) == GIF_OK) {
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      // Each frame's raster holds Width x Height indices.
      out.frames.emplace_back(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

TEST(GifWriter, FramesCodedAroundTheirBandsDecodeToTheirPixels) {
  // Flat areas, a gradient and noise, so that the table fills and is cleared inside runs too.
  constexpr int width = 301, height = 97;
  // A fixed seed keeps the noise the same on every run; each frame draws further along the same
  // sequence.
  std::mt19937 random(7);
  auto frame = [&](int salt) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Rows 0-29 are stripes 40 pixels wide cycling through four indices, rows 30-59 are a
        // diagonal gradient, and the rest is noise.
        const int index = y < 30 ? (x / 40 + salt) % 4 : y < 60 ? (x + y + salt) % 256 : static_cast<int>(random() % 256);
        image.setPixel(x, y, colour_of(index));
      }
    }
    return image;
  };
  const std::vector<QImage> still = {frame(0), frame(1), frame(2)};
  const struct {
    const char* what;
    std::vector<GifBand> bands;
  } cases[] = {
      {"bands in the middle", {{20, 40}, {35, 70}, {50, 51}}},
      {"a band at the top and one to the foot", {{0, 10}, {80, height}, {0, height}}},
      {"empty bands", {{40, 40}, {0, 0}, {height, height}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Bands are [top, bottom) row ranges, one per frame; a top equal to its bottom gives an empty
    // band.
    const GifFrames coded(still, test_palette(), c.bands, 12);
    // The request changes its band only.
    std::vector<QImage> frames = still;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      for (int y = c.bands[i].top; y < c.bands[i].bottom; ++y) {
        // Every third pixel of each band row changes, so every row in a band differs from the
        // still.
        for (int x = 0; x < width; x += 3) frames[i].setPixel(x, y, colour_of(static_cast<int>((x * 13 + y) % 256)));
      }
    }
    const Decoded decoded = decode(coded.encode(frames));
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    ASSERT_EQ(decoded.frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      std::vector<std::uint8_t> expected;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const QRgb p = frames[i].pixel(x, y);
          // The expected index is the pixel's bin by the rule test_palette uses, 5 bits per
          // channel, reduced to its low 8 bits.
          expected.push_back(static_cast<std::uint8_t>((((qRed(p) >> 3) << 10) | ((qGreen(p) >> 3) << 5) | (qBlue(p) >> 3)) & 0xFF));
        }
      }
      EXPECT_TRUE(decoded.frames[i] == expected) << "frame " << i;
    }
    // Coded whole, the same pixels.
    EXPECT_EQ(decode(encode_gif(frames, test_palette(), 12)).frames, decoded.frames);
  }
}

TEST(GifWriter, FramesThatDoNotMatchTheStillOnesAreRefused) {
  const std::vector<QImage> still(2, QImage(8, 8, QImage::Format_RGB32));
  const GifFrames coded(still, test_palette(), {{2, 4}, {2, 4}}, 12);
  // Frames equal to the stills are accepted.
  EXPECT_FALSE(coded.encode(still).empty());
  EXPECT_TRUE(coded.encode(std::vector<QImage>(1, still.front())).empty()) << "another count";
  EXPECT_TRUE(coded.encode(std::vector<QImage>(2, QImage(9, 8, QImage::Format_RGB32))).empty()) << "another size";
  // The same count and size in another pixel format is refused too.
  EXPECT_TRUE(coded.encode(std::vector<QImage>(2, QImage(8, 8, QImage::Format_ARGB32))).empty()) << "another format";
}

}  // namespace
}  // namespace miaohui
