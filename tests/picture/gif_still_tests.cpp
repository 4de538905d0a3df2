// The first frame of a GIF as a still picture, on GIFs crafted here.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "picture/decode.h"
#include "picture/pixels.h"
#include "picture/refusal.h"
#include "support/picture_writer/gif.h"

namespace miaohui::test {
namespace {

using Pixels = std::vector<std::uint32_t>;

const std::vector<Rgb> rgbw = {red, green, blue, white};

// Indices are moved in as given and never checked against width times height, so a case can pass
// fewer, more or none and set the compressed data itself.
CraftedImage image_at(int left, int top, int width, int height, std::vector<std::uint8_t> indices) {
  CraftedImage s;
  s.left = left;
  s.top = top;
  s.width = width;
  s.height = height;
  s.indices = std::move(indices);
  return s;
}

// One crafted GIF and what decode_gif_still must give for it: the screen's size, the pixels in
// row-major order and whether any pixel is transparent.
struct StillCase {
  std::string name;
  Bytes gif;
  int width;
  int height;
  Pixels expected;
  bool has_alpha;
};

std::vector<StillCase> still_cases() {
  std::vector<StillCase> cases;
  // The lambda captures cases by reference and moves each argument into the new entry.
  const auto add = [&](std::string name, Bytes gif, int width, int height, Pixels expected,
                       bool has_alpha) {
    cases.push_back(
        {std::move(name), std::move(gif), width, height, std::move(expected), has_alpha});
  };
  // A 2 x 2 image covering the whole screen shows each of the four colours once, in index order,
  // so nothing is transparent.
  add("global table", GifWriter(2, 2, rgbw).image(image_at(0, 0, 2, 2, {0, 1, 2, 3})).finish(), 2,
      2, {R, G, B, W}, false);
  // The fourth writer argument, true, gives the case named GIF87a; the pixels must decode exactly
  // as they do under the default header.
  add("GIF87a", GifWriter(2, 1, rgbw, true).image(image_at(0, 0, 2, 1, {3, 0})).finish(), 2, 1,
      {W, R}, false);
  {
    // The local table has two entries, so index 0 is blue and 1 is white, whether or not a global
    // table exists; the second case builds its writer without one.
    auto local = image_at(0, 0, 2, 1, {0, 1});
    local.local_table = {blue, white};
    add("local table over the global one", GifWriter(2, 1, rgbw).image(local).finish(), 2, 1,
        {B, W}, false);
    add("local table without a global one", GifWriter(2, 1).image(local).finish(), 2, 1, {B, W},
        false);
  }
  {
    // Ten rows, one pixel each, so every interlace pass holds a row.
    auto rows = image_at(0, 0, 1, 10, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1});
    // With ten rows the four interlace passes hold rows 0 and 8, row 4, rows 2 and 6, then rows 1,
    // 3, 5, 7 and 9; the expected pixels are in display order, so each row must be put back in its
    // place.
    rows.interlaced = true;
    add("interlaced", GifWriter(1, 10, rgbw).image(rows).finish(), 1, 10,
        {R, G, B, W, R, G, B, W, R, G}, false);
  }
  {
    // Eight colours but 2-bit literals: codes 4 and 5 are clear and end, not colours 4 and 5.
    auto small_codes = image_at(0, 0, 4, 1, {3, 2, 1, 0});
    // With code size 2, code 4 is clear and 5 is end even though the table has eight colours, so
    // indices 3, 2, 1, 0 come out as W, B, G, R.
    small_codes.min_code_size = 2;
    add("colour table larger than the code size",
        GifWriter(4, 1, {red, green, blue, white, black, black, black, black})
            .image(small_codes)
            .finish(),
        4, 1, {W, B, G, R}, false);
  }
  // The third control argument marks index 1 transparent, so both green pixels become T and
  // has_alpha is true.
  add("transparent index",
      GifWriter(2, 2, rgbw).control(0, 0, 1).image(image_at(0, 0, 2, 2, {0, 1, 1, 3})).finish(), 2,
      2, {R, T, T, W}, true);
  // Index 200 matches no pixel of a four-entry table, so every pixel stays opaque and has_alpha
  // stays false.
  add("transparent index past the table leaves every colour",
      GifWriter(2, 1, rgbw).control(0, 0, 200).image(image_at(0, 0, 2, 1, {0, 1})).finish(), 2, 1,
      {R, G}, false);
  // The one-pixel image at (1,1) on a 3 x 2 screen lands at row-major position 1 * 3 + 1 = 4; the
  // uncovered pixels are transparent, hence has_alpha.
  add("image inside the screen, the rest transparent",
      GifWriter(3, 2, rgbw).image(image_at(1, 1, 1, 1, {2})).finish(), 3, 2, {T, T, T, T, B, T},
      true);
  // Images reaching past the screen are clipped to it: the screen keeps its size and only
  // the part of the image on it shows.
  add("image partly outside the screen is clipped",
      GifWriter(2, 2, rgbw).image(image_at(1, 1, 2, 2, {0, 1, 2, 3})).finish(), 2, 2, {T, T, T, R},
      true);
  // Only the first two pixels of the image's top row fall on the 2 x 1 screen, so every screen
  // pixel is covered and nothing is transparent.
  add("image larger than the screen is clipped",
      GifWriter(2, 1, rgbw).image(image_at(0, 0, 3, 2, {0, 1, 2, 3, 3, 3})).finish(), 2, 1, {R, G},
      false);
  add("image wholly outside the screen shows nothing",
      GifWriter(2, 1, rgbw).image(image_at(5, 0, 1, 1, {0})).finish(), 2, 1, {T, T}, true);
  // A width of 0 gives zero pixels, whatever the height, so the screen stays fully transparent.
  add("image without pixels shows nothing",
      GifWriter(1, 1, rgbw).image(image_at(0, 0, 0, 4, {})).finish(), 1, 1, {T}, true);
  {
    // The data overrides the indices: three pixels of data for a 2 x 2 image leave the fourth
    // pixel transparent.
    auto short_data = image_at(0, 0, 2, 2, {0, 1, 2, 3});
    short_data.data = lzw_encode({0, 1, 2}, 2);
    add("data for fewer pixels than the image", GifWriter(2, 2, rgbw).image(short_data).finish(), 2,
        2, {R, G, B, T}, true);
    // Six indices of data for a two-pixel image: the extra four are dropped and no error follows.
    auto long_data = image_at(0, 0, 2, 1, {0, 1});
    long_data.data = lzw_encode({0, 1, 2, 3, 3, 3}, 2);
    add("data for more pixels than the image", GifWriter(2, 1, rgbw).image(long_data).finish(), 2,
        1, {R, G}, false);
  }
  {
    // Without a clear code first or an end code last, decoding must begin with a fresh table and
    // stop at the end of the data.
    LzwCodeWriter codes(2);
    codes.write(0);  // no clear code first, no end code last
    codes.write(1);
    auto bare = image_at(0, 0, 2, 1, {});
    bare.data = codes.bytes();
    add("neither clear nor end code", GifWriter(2, 1, rgbw).image(bare).finish(), 2, 1, {R, G},
        false);
  }
  // A comment, an application block, a plain text block and an unknown label 0x99 all come before
  // the image and must each be skipped whole.
  add("extensions before the image are skipped",
      GifWriter(1, 1, rgbw)
          .comment("made by hand")
          .raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0,
                0})
          .raw({0x21, 0x01, 12, 0, 0, 0, 0, 1, 0, 1, 0, 8, 8, 1, 0, 2, 'h', 'i', 0})
          .raw({0x21, 0x99, 2, 7, 7, 0})
          .image(image_at(0, 0, 1, 1, {2}))
          .finish(),
      1, 1, {B}, false);
  // Two control blocks in a row: the second, with index 1 transparent, is the one that applies.
  add("the later of two control blocks counts",
      GifWriter(2, 1, rgbw)
          .control(0, 0, 0)
          .control(0, 0, 1)
          .image(image_at(0, 0, 2, 1, {0, 1}))
          .finish(),
      2, 1, {R, T}, true);
  add("only the first image shows",
      GifWriter(2, 1, rgbw)
          .image(image_at(0, 0, 1, 1, {0}))
          .image(image_at(1, 0, 1, 1, {1}))
          .finish(),
      2, 1, {R, T}, true);
  // finish(false) leaves out the trailer; the image is already complete, so it must still decode.
  add("missing trailer", GifWriter(1, 1, rgbw).image(image_at(0, 0, 1, 1, {3})).finish(false), 1, 1,
      {W}, false);
  return cases;
}

TEST(GifStill, DecodesCraftedPictures) {
  for (const auto& c : still_cases()) {
    SCOPED_TRACE(c.name);
    const Image image = decode_gif_still(c.gif);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(pixels(image), c.expected);
    EXPECT_EQ(image.has_alpha, c.has_alpha);
  }
}

// Compressed and decompressed again: long strings, the string being defined (KwKwK), full
// tables followed by a clear, and every minimum code size.
TEST(GifStill, RoundTripsEveryCodeSize) {
  // A fixed seed keeps the runs, and so every failure, reproducible.
  std::mt19937 random(7);
  for (int code_size = 1; code_size <= 11; ++code_size) {
    SCOPED_TRACE(code_size);
    // Code sizes 8 to 11 all get 256 colours, the most an index byte holds; size 1 gets two.
    const int colours = code_size >= 8 ? 256 : 1 << code_size;
    std::vector<Rgb> table;
    for (int i = 0; i < colours; ++i) {
      // Red and green differ for every index, so any wrong index shows as a wrong pixel; i * 7
      // wraps through the cast.
      table.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>(i * 7)});
    }
    const int width = 97;
    const int height = 61;
    std::vector<std::uint8_t> indices;
    while (indices.size() < std::size_t{width} * height) {
      // Runs of every length up to past a whole table's worth, noise in between.
      const auto index = static_cast<std::uint8_t>(random() % colours);
      // About a third of the picks make a run of up to 4999 copies of one index, long enough to
      // fill the 4096-entry table; the other picks add a single pixel.
      const std::size_t run = random() % 3 == 0 ? random() % 5000 : 1;
      indices.insert(indices.end(), run, index);
    }
    // The last run usually overshoots the 97 * 61 = 5917 pixels, so the vector is cut back to
    // size.
    indices.resize(std::size_t{width} * height);
    auto image = image_at(0, 0, width, height, indices);
    image.min_code_size = code_size;
    const Image decoded = decode_gif_still(GifWriter(width, height, table).image(image).finish());
    ASSERT_FALSE(decoded.empty());
    Pixels expected;
    for (const auto i : indices) expected.push_back(opaque(table[i]));
    EXPECT_EQ(pixels(decoded), expected);
  }
}

// A full table is not reset unless a clear code says so: later codes keep 12 bits and add
// nothing.
TEST(GifStill, KeepsAFullTableWithoutAClear) {
  // With code size 2 the clear code is 4, the end code 5 and the first free entry 6.
  LzwCodeWriter codes(2);
  codes.write(codes.clear());
  std::vector<std::uint8_t> expected;
  // Each literal after the first adds one entry, so cycling indices 0, 1, 2 keeps writing until
  // the reader's next code reaches 4096 and the table is full.
  while (codes.reader_next() < 4096) {
    const unsigned index = expected.size() % 3;
    codes.write(index);
    expected.push_back(static_cast<std::uint8_t>(index));
  }
  // These 50 codes come after the table filled: each must still decode as index 3 without the
  // decoder resetting or adding entries.
  for (int i = 0; i < 50; ++i) {
    codes.write(3);
    expected.push_back(3);
  }
  codes.write(codes.end_code());
  const int width = static_cast<int>(expected.size());
  auto image = image_at(0, 0, width, 1, {});
  image.data = codes.bytes();
  const Image decoded = decode_gif_still(GifWriter(width, 1, rgbw).image(image).finish());
  ASSERT_FALSE(decoded.empty());
  Pixels want;
  for (const auto i : expected) want.push_back(opaque(rgbw[i]));
  EXPECT_EQ(pixels(decoded), want);
}

// A frame stated far larger than its data: each code names the string being defined, the
// fastest the output can grow (the i-th code gives i indices), and every index arrives.
TEST(GifStill, ShortDataUnderAHugeFrameGivesAllItHolds) {
  // Code 1 first, then 39 codes each naming the entry being defined; each such string is the
  // previous one plus its first index, so the i-th code gives i copies of index 1.
  LzwCodeWriter codes(2);
  codes.write(codes.clear());
  codes.write(1);
  std::size_t total = 1;
  for (std::size_t i = 2; i <= 40; ++i) {
    codes.write(codes.reader_next());
    total += i;
  }
  codes.write(codes.end_code());
  // total is 1 + 2 + ... + 40 = 820, so the stated frame is 820 x 4000 while the data fills only
  // its first row, exactly the 820-pixel screen.
  const int width = static_cast<int>(total);
  auto image = image_at(0, 0, width, 4000, {});
  image.data = codes.bytes();
  const Image decoded = decode_gif_still(GifWriter(width, 1, rgbw).image(image).finish());
  ASSERT_FALSE(decoded.empty());
  EXPECT_EQ(pixels(decoded), Pixels(total, opaque(rgbw[1])));
}

// Wraps raw compressed data in a 2 x 2 image on a 2 x 2 screen so that one case can vary the data,
// code size or table alone.
Bytes with_data(const Bytes& data, int code_size = 2, std::vector<Rgb> table = rgbw) {
  auto image = image_at(0, 0, 2, 2, {});
  image.data = data;
  image.min_code_size = code_size;
  return GifWriter(2, 2, std::move(table)).image(image).finish();
}

// Writes exactly the listed codes, with no clear or end code added.
Bytes codes(int code_size, std::initializer_list<unsigned> list) {
  LzwCodeWriter out(code_size);
  for (const unsigned c : list) out.write(c);
  return out.bytes();
}

// A single red pixel on a screen of the given size, so that only the screen's size decides whether
// the bytes are refused.
Bytes screen(int width, int height) {
  return GifWriter(width, height, rgbw).image(image_at(0, 0, 1, 1, {0})).finish();
}

struct BadCase {
  std::string name;
  Bytes gif;
  detail::Refusal reason;  // the check that must refuse the bytes
};

TEST(GifStill, RejectsBadInput) {
  using detail::Refusal;
  // Four indices fill the 2 x 2 image exactly, so valid decodes, as the check after the loop
  // confirms, and each bad case differs from it in one respect.
  const Bytes good_data = lzw_encode({0, 1, 2, 3}, 2);
  const Bytes valid = with_data(good_data);
  const std::vector<BadCase> cases = {
      {"minimum code size 0", with_data(good_data, 0), Refusal::bad_lzw_code},
      {"minimum code size 12", with_data(good_data, 12), Refusal::bad_lzw_code},
      {"minimum code size 255", with_data(good_data, 255), Refusal::bad_lzw_code},
      {"minimum code size 13 on an image outside the screen",
       [&] {
         auto outside = image_at(9, 9, 2, 2, {});
         outside.data = good_data;
         // Code size 13 is refused even though the image lies wholly outside the screen and would
         // show nothing.
         outside.min_code_size = 13;
         return GifWriter(2, 2, rgbw).image(outside).finish();
       }(),
       Refusal::bad_lzw_code},
      // Clear, red, then code 7 while the table's next code is 6.
      {"code beyond the table", with_data(codes(2, {4, 0, 7})), Refusal::bad_lzw_code},
      {"string code before any string", with_data(codes(2, {4, 6})), Refusal::bad_lzw_code},
      {"index past a two-colour table", with_data(codes(2, {4, 0, 2, 5}), 2, {red, green}),
       Refusal::bad_palette},
      {"no colour table at all", with_data(good_data, 2, {}), Refusal::bad_palette},
      {"screen width 0", screen(0, 1), Refusal::bad_size},
      {"screen height 0", screen(1, 0), Refusal::bad_size},
      {"screen wider than 16384", screen(16385, 1), Refusal::bad_size},
      {"screen taller than 16384", screen(1, 16385), Refusal::bad_size},
      {"screen of more than 2^25 pixels", screen(8192, 4097), Refusal::bad_size},
      {"screen 65535 x 65535", screen(65535, 65535), Refusal::bad_size},
      {"visible image of more than 2^25 pixels", GifWriter(1, 1, rgbw)
                                                     .image([] {
                                                       auto s = image_at(0, 0, 65535, 65535, {});
                                                       s.data = lzw_encode({0}, 2);
                                                       return s;
                                                     }())
                                                     .finish(),
       Refusal::bad_size},
      {"no image", GifWriter(1, 1, rgbw).finish(), Refusal::no_image},
      {"no image and no trailer", GifWriter(1, 1, rgbw).finish(false), Refusal::truncated},
      {"stray bytes before the image",
       GifWriter(1, 1, rgbw).raw({0x00, 0x47}).image(image_at(0, 0, 1, 1, {0})).finish(),
       Refusal::bad_data},
      {"not a GIF signature",
       [&] {
         Bytes b = valid;
         // The header is GIF followed by 87a or 89a; byte 4 is the 7 or 9, and 8 makes a version
         // the decoder refuses.
         b[4] = '8';
         return b;
       }(),
       Refusal::bad_signature},
      {"cut inside the header", Bytes(valid.begin(), valid.begin() + 10), Refusal::truncated},
      {"cut inside the global table", Bytes(valid.begin(), valid.begin() + 20), Refusal::truncated},
      {"cut inside the image descriptor", Bytes(valid.begin(), valid.begin() + 30),
       Refusal::truncated},
      {"empty", {}, Refusal::truncated},
  };
  // Each case is checked twice: read_gif_still must name the expected refusal and leave the image
  // empty, and decode_gif_still must return an empty image.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    EXPECT_EQ(detail::read_gif_still(c.gif, image), c.reason);
    EXPECT_TRUE(image.empty());
    EXPECT_TRUE(decode_gif_still(c.gif).empty());
  }
  EXPECT_FALSE(decode_gif_still(valid).empty());
}

Bytes sample_gif() {
  std::vector<std::uint8_t> indices;
  for (int i = 0; i < 24 * 17; ++i)
    indices.push_back(static_cast<std::uint8_t>((i / 5 + i / 24) % 4));
  // An interlaced 24 x 17 image at (2,1) on a 28 x 20 screen, whose border stays transparent; the
  // second image, with its own table, never shows in a still.
  auto first = image_at(2, 1, 24, 17, indices);
  first.interlaced = true;
  auto second = image_at(0, 0, 4, 4, std::vector<std::uint8_t>(16, 2));
  second.local_table = {white, black};
  return GifWriter(28, 20, rgbw)
      .comment("a comment")
      .control(5, 2, 3)
      .image(first)
      .control(0, 3)
      .image(second)
      .finish();
}

// Cut anywhere, a GIF shows less, never something else: each pixel is either what the
// whole file shows or transparent.
TEST(GifStill, TruncatedShowsAPartOfTheWhole) {
  const Bytes whole = sample_gif();
  const Pixels full = pixels(decode_gif_still(whole));
  ASSERT_EQ(full.size(), std::size_t{28 * 20});
  // Every proper prefix is decoded; a prefix that is refused gives an empty image and is skipped.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    const Image cut = decode_gif_still(std::span(whole).first(n));
    if (cut.empty()) continue;
    ASSERT_EQ(cut.width, 28);
    ASSERT_EQ(cut.height, 20);
    const Pixels part = pixels(cut);
    for (std::size_t i = 0; i < part.size(); ++i) {
      // A cut leaves pixels undrawn, and with interlacing they can lie in any row, so T is allowed
      // anywhere but any other value must match the whole file.
      if (part[i] != T) {
        ASSERT_EQ(part[i], full[i]) << "pixel " << i;
      }
    }
  }
}

// Every byte changed in turn: no crash (the sanitizer build checks the memory), and either
// no picture or one of the screen's size.
TEST(GifStill, SurvivesEveryByteChanged) {
  const Bytes whole = sample_gif();
  for (std::size_t i = 0; i < whole.size(); ++i) {
    for (const std::uint8_t value : {0x00, 0x01, 0x0B, 0x2C, 0x7F, 0xFF}) {
      Bytes changed = whole;
      changed[i] = value;
      const Image image = decode_gif_still(changed);
      if (image.empty()) continue;
      // Four bytes per pixel: any image returned must be exactly the screen's width times height.
      ASSERT_EQ(image.rgba.size(), std::size_t(image.width) * image.height * 4) << i;
    }
  }
}

}  // namespace
}  // namespace miaohui::test
