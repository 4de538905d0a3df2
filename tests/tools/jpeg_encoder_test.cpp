#include "encoders.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "picture/decode.h"

namespace miaohui {
namespace {

// The code length each symbol of table gets, as a decoder assigns them: in the order of
// table.symbols, bits[1] codes of one bit, then bits[2] of two, and so on.
std::vector<int> code_lengths(const HuffmanTable& table) {
  std::vector<int> length(256, 0);
  std::size_t next = 0;
  for (int bits = 1; bits <= 16; ++bits) {
    for (int n = 0; n < table.bits[static_cast<std::size_t>(bits)]; ++n) {
      if (next < table.symbols.size()) length[table.symbols[next]] = bits;
      ++next;
    }
  }
  EXPECT_EQ(next, table.symbols.size()) << "counts and symbols disagree";
  return length;
}

struct FrequencyCase {
  std::string name;
  std::array<std::uint32_t, 256> frequencies;
};

std::vector<FrequencyCase> frequency_cases() {
  std::vector<FrequencyCase> cases;
  auto add = [&](std::string name, auto frequency_of) {
    FrequencyCase c{std::move(name), {}};
    for (int s = 0; s < 256; ++s) c.frequencies[static_cast<std::size_t>(s)] = frequency_of(s);
    cases.push_back(std::move(c));
  };
  add("one symbol", [](int s) { return s == 7 ? 100u : 0u; });
  add("two symbols", [](int s) { return s == 0 ? 3u : s == 200 ? 1u : 0u; });
  add("all alike", [](int) { return 1u; });
  // Frequencies halving from symbol to symbol: a plain Huffman code would need lengths far
  // over 16 bits, which must be moved up.
  add("halving", [](int s) { return s < 30 ? 1u << (30 - s) : 0u; });
  // As the sample tables are made: a few symbols very frequent, every other one rare.
  add("a few frequent, the rest rare", [](int s) { return s < 12 ? 1u << (24 - s) : 1u; });
  return cases;
}

TEST(HuffmanTables, EveryCodedSymbolHasOneCodeOfAtMost16BitsNoneAllOnesAndFrequentOnesShorter) {
  for (const FrequencyCase& c : frequency_cases()) {
    SCOPED_TRACE(c.name);
    const HuffmanTable table = huffman_table(c.frequencies);
    std::vector<bool> seen(256, false);
    for (std::uint8_t s : table.symbols) {
      EXPECT_FALSE(seen[s]) << "symbol " << int{s} << " twice";
      seen[s] = true;
    }
    for (int s = 0; s < 256; ++s) EXPECT_EQ(seen[static_cast<std::size_t>(s)], c.frequencies[static_cast<std::size_t>(s)] > 0) << s;

    // Kraft's sum under one: a prefix code with the code of all ones left free.
    double kraft = 0;
    for (int bits = 1; bits <= 16; ++bits) kraft += table.bits[static_cast<std::size_t>(bits)] / double(1 << bits);
    EXPECT_LT(kraft, 1.0);

    const std::vector<int> length = code_lengths(table);
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        if (length[static_cast<std::size_t>(a)] == 0 || length[static_cast<std::size_t>(b)] == 0) continue;
        if (c.frequencies[static_cast<std::size_t>(a)] > c.frequencies[static_cast<std::size_t>(b)]) {
          EXPECT_LE(length[static_cast<std::size_t>(a)], length[static_cast<std::size_t>(b)]) << a << " vs " << b;
        }
      }
    }
  }
}

QImage picture(const char* kind) {
  QImage image(640, 384, QImage::Format_RGB32);
  const std::string k = kind;
  if (k == "flat") {
    image.fill(qRgb(240, 236, 220));
  } else if (k == "noise") {
    std::mt19937 random(5);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random() | 0xFF000000u);
    }
  } else {  // a document with a name on it
    image.fill(qRgb(240, 236, 220));
    QPainter p(&image);
    p.scale(4, 4);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xb0, 0x12, 0x1c), 3));
    p.drawRect(6, 6, 148, 84);
    p.drawEllipse(QPointF(120, 60), 22, 22);
    p.fillRect(20, 30, k == "document" ? 60 : 90, 14, QColor(30, 30, 30));
  }
  return image;
}

// Huffman coding loses nothing: a picture coded with tables made for another decodes to the
// very pixels it decodes to with tables of its own, even where it holds symbols the sample never
// used.
TEST(JpegHuffman, TablesOfASampleCodeAnyPictureToTheSamePixels) {
  const std::optional<JpegHuffman> flat = jpeg_huffman_for(picture("flat"), 85);
  const std::optional<JpegHuffman> document = jpeg_huffman_for(picture("document"), 85);
  ASSERT_TRUE(flat && document);
  EXPECT_EQ(*jpeg_huffman_for(picture("document"), 85), *document) << "tables must be the same for the same sample";
  for (const char* kind : {"flat", "noise", "document", "another name"}) {
    SCOPED_TRACE(kind);
    const QImage image = picture(kind);
    const Image own = decode_jpeg(encode_jpeg(image, 85));
    ASSERT_FALSE(own.empty());
    for (const JpegHuffman* tables : {&*flat, &*document}) {
      const std::vector<std::uint8_t> bytes = encode_jpeg(image, 85, tables);
      const Image decoded = decode_jpeg(bytes);
      ASSERT_FALSE(decoded.empty());
      EXPECT_EQ(decoded.rgba, own.rgba);
    }
  }
}

// A picture like the sample costs about the bytes of tables made for it.
TEST(JpegHuffman, APictureLikeTheSampleCostsAboutTheBytesOfItsOwnTables) {
  const std::optional<JpegHuffman> tables = jpeg_huffman_for(picture("document"), 85);
  ASSERT_TRUE(tables);
  const QImage image = picture("another name");
  const double own = static_cast<double>(encode_jpeg(image, 85).size());
  const double shared = static_cast<double>(encode_jpeg(image, 85, &*tables).size());
  EXPECT_LT(shared, own * 1.03);
}

// A still picture 1000 x 710 (neither side a multiple of 16) with something in every row.
QImage still_picture() {
  QImage image(1000, 710, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(240 - y / 4, 230 - x / 8, (x * y) % 64 + 150));
  }
  return image;
}

// Rows of MCUs taken from the still's coding where the picture is the same: the bytes are
// those of the whole picture coded so, wherever the changes fall.
TEST(JpegRows, APictureCodedOverTheStillIsTheWholePictureCodedWithRestarts) {
  const QImage still = still_picture();
  const std::optional<JpegHuffman> tables = jpeg_huffman_for(still, 85);
  ASSERT_TRUE(tables);
  const JpegRows rows(still, 85, *tables);
  ASSERT_TRUE(rows.valid());

  struct Change {
    const char* name;
    std::vector<QRect> rects;
  };
  const Change changes[] = {
      {"nothing", {}},
      {"one pixel in the first row", {{0, 0, 1, 1}}},
      {"the last, short row", {{500, 700, 40, 10}}},
      {"a band over three rows", {{100, 30, 600, 20}}},
      {"apart: two runs", {{10, 100, 50, 5}, {10, 400, 50, 100}}},
      {"every other row", {}},
      {"everything", {{0, 0, 1000, 710}}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    QImage picture = still.copy();
    {
      QPainter p(&picture);
      for (const QRect& rect : change.rects) p.fillRect(rect, QColor(0xb0, 0x12, 0x1c));
      if (std::string(change.name) == "every other row") {
        for (int y = 0; y < picture.height(); y += 32) p.fillRect(QRect(300, y + 3, 9, 2), Qt::black);
      }
    }
    const std::vector<std::uint8_t> bytes = rows.encode(picture);
    EXPECT_EQ(bytes, encode_jpeg(picture, 85, &*tables, true));
    const Image decoded = decode_jpeg(bytes);
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(decoded.rgba, decode_jpeg(encode_jpeg(picture, 85, &*tables)).rgba) << "restarts change no pixel";
  }
  EXPECT_TRUE(rows.encode(still.copy(0, 0, 1000, 700)).empty()) << "a picture of another size";
}

}  // namespace
}  // namespace miaohui
