// Bytes that must give no picture, each refused for the reason its row names, and in-process
// mutation: every byte of a good file changed in turn, then the file cut short at every
// length. Nothing may crash or read or write out of bounds (the asan preset runs this suite);
// what decodes must be a whole, bounded picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "picture/decode.h"
#include "picture/refusal.h"
#include "support/picture_writer/bitmap.h"
#include "support/picture_writer/encode.h"

namespace miaohui {
namespace {

using detail::Refusal;
using test::LeWriter;
using test::make_bmp;
using test::Rgba;

using Decoder = Image (*)(std::span<const std::uint8_t>);
using Reader = Refusal (*)(std::span<const std::uint8_t>, Image&);

// A format's public decoder and its reader that says why it refused.
struct Decoders {
  Decoder decode;
  // Fills the Image it is given and returns why it refused; GivesNoPicture checks that a refusal
  // leaves that Image empty.
  Reader read;
};
// Each pair joins a format's public decoder with its detail reader, so one table row names both.
constexpr Decoders bmp{decode_bmp, detail::read_bmp};
constexpr Decoders jpeg{decode_jpeg, detail::read_jpeg};
constexpr Decoders png{decode_png, detail::read_png};
constexpr Decoders ico{decode_ico, detail::read_ico};
constexpr Decoders pcx{decode_pcx, detail::read_pcx};

// ---- small good files of each kind, the starting points below ----

Bytes good_bmp8() {
  Bytes rows;
  // 5 pixels of 8-bit indices alternating 1 and 0, padded to 8 bytes because BMP rows are whole
  // multiples of 4 bytes.
  for (int y = 0; y < 3; ++y) rows.insert(rows.end(), {1, 0, 1, 0, 1, 0, 0, 0});  // 5 px + pad
  return make_bmp(5, 3, 8, {{255, 0, 0, 255}, {0, 0, 255, 255}}, rows, 2);
}

// 2 x 2 at 24 bits: each row is 6 bytes of colour and 2 of padding, 16 bytes in all.
Bytes good_bmp24() { return make_bmp(2, 2, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}); }

Bytes good_jpeg(bool progressive) {
  std::vector<std::uint8_t> samples;
  for (int i = 0; i < 24 * 16; ++i) {
    // 24 x 16 pixels of three samples each; the uint8 casts wrap i * 7 and i * 3 modulo 256, so
    // the colours vary across the picture.
    samples.insert(samples.end(), {std::uint8_t(i * 7), std::uint8_t(i * 3), std::uint8_t(i)});
  }
  test::JpegOptions options;
  options.progressive = progressive;
  options.quality = 60;
  return test::encode_jpeg(24, 16, test::JpegKind::rgb, samples, options);
}

Bytes good_png() {
  std::vector<Rgba> pixels;
  for (int i = 0; i < 20; ++i) pixels.push_back({std::uint8_t(i * 11), std::uint8_t(i), 7, std::uint8_t(i * 13)});
  return test::encode_png(5, 4, pixels, true);
}

Bytes good_png16_interlaced() {
  std::vector<std::uint16_t> samples;
  // 9 x 7 pixels of four 16-bit samples, i * 977 wrapping modulo 65536.
  for (int i = 0; i < 9 * 7 * 4; ++i) samples.push_back(static_cast<std::uint16_t>(i * 977));
  return test::encode_png16(9, 7, samples, true);
}

Bytes good_jpeg_cmyk() {
  std::vector<std::uint8_t> samples;
  for (int i = 0; i < 16 * 8; ++i) {
    samples.insert(samples.end(), {std::uint8_t(i * 5), std::uint8_t(i * 3), 200, std::uint8_t(255 - i)});
  }
  return test::encode_jpeg(16, 8, test::JpegKind::ycck, samples, {60, false, true});
}

Bytes good_ico_bitmap() {
  // 3 x 2, 4 bits, two colours, with its mask.
  const Bytes rows = {0x01, 0x00, 0, 0, 0x10, 0x10, 0, 0};
  const Bytes mask = {0x20, 0, 0, 0, 0x80, 0, 0, 0};
  return test::make_icon(
      {{3, 16, test::icon_bitmap(3, 2, 4, {{9, 9, 9, 255}, {200, 100, 0, 255}}, rows, mask)}});
}

Bytes good_ico_png() { return test::make_icon({{5, 0, good_png()}}, 2); }

Bytes pcx8(const Bytes& runs, int width, int height, int bytes_per_line, bool with_palette = true) {
  LeWriter w;
  test::pcx_header(w, 5, 8, width, height, bytes_per_line);
  w.raw(runs);
  // The palette is the marker 0x0C followed by 768 bytes, 256 RGB entries all 0x40.
  if (with_palette) w.u8(0x0C).fill(768, 0x40);
  return w.bytes();
}

// Decodes to two rows of 4 bytes. Row one: 0xC3 0x05 is three 5s, then a literal 0x01. Row two: a
// literal 0x02, 0xC2 0x07 for two 7s, and 0xC1 0xC9 for one 0xC9, a value at or above 0xC0 that
// PCX writes as a run of one.
Bytes good_pcx8() { return pcx8({0xC3, 0x05, 0x01, 0x02, 0xC2, 0x07, 0xC1, 0xC9, 0x00}, 4, 2, 4); }

Bytes good_pcx1() {
  LeWriter w;
  // 12 pixels at 1 bit in 2 bytes per line, version 3, with no palette. Row one is 0xAA then a run
  // of one 0xF0; row two is a run of two 0x0F.
  test::pcx_header(w, 3, 1, 12, 2, 2);
  w.raw({0xAA, 0xC1, 0xF0, 0xC2, 0x0F});
  return w.bytes();
}

// ---- the table of bad inputs ----

Bytes bmp_with(std::int32_t width, std::int32_t height, int bits = 24,
               std::uint32_t colors_used = 0, std::uint32_t compression = 0) {
  LeWriter w;
  // The file header's pixel offset 54 is 14 plus the 40 bytes of a BITMAPINFOHEADER; the file size
  // field is left 0. The 64 filler bytes of 0x11 serve as whatever palette or pixels the header
  // asks for.
  w.u8('B').u8('M').u32(0).u32(0).u32(54);
  test::bitmap_info_header(w, width, height, bits, colors_used, compression);
  w.fill(64, 0x11);
  return w.bytes();
}

Bytes patched(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> values) {
  // .at throws std::out_of_range when a patch runs past the end, so a wrong offset fails the test
  // instead of writing out of bounds.
  for (const std::uint8_t v : values) bytes.at(at++) = v;
  return bytes;
}

// keep must not exceed the size; the first keep bytes are copied.
Bytes cut(const Bytes& bytes, std::size_t keep) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(keep)); }

// The JPEG's frame header (baseline SOF0) with other sizes.
Bytes jpeg_with_size(unsigned width, unsigned height) {
  Bytes jpeg = good_jpeg(false);
  const Bytes marker = {0xFF, 0xC0};
  // Offset of the first 0xFF 0xC0 pair. Were there none, std::search gives end, and patched's .at
  // throws on the bytes past it.
  const auto sof = std::search(jpeg.begin(), jpeg.end(), marker.begin(), marker.end()) - jpeg.begin();
  // Marker, length (2), precision (1), height (2), width (2), big-endian.
  return patched(jpeg, static_cast<std::size_t>(sof) + 5,
                 {std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8), std::uint8_t(width)});
}

Bytes ico_pointing(std::uint32_t length, std::uint32_t offset) {
  Bytes ico = good_ico_bitmap();
  LeWriter w;
  w.u32(length).u32(offset);
  // The directory header is 6 bytes, and the first entry's size and offset sit at bytes 8 to 15 of
  // its 16, so at bytes 14 to 21. The single bitmap starts at 6 + 16 = 22, the offset
  // ico_length_past_end keeps.
  std::copy(w.bytes().begin(), w.bytes().end(), ico.begin() + 6 + 8);
  return ico;
}

Bytes ico_of(const Bytes& entry) { return test::make_icon({{32, 16, entry}}); }

Bytes pcx_header_only(int version, int bits, int width, int height, int bytes_per_line, int planes = 1) {
  LeWriter w;
  test::pcx_header(w, version, bits, width, height, bytes_per_line, planes);
  return w.bytes();
}

struct BadCase {
  const char* name;
  Decoders format;
  Bytes bytes;
  Refusal reason;  // the check that must refuse the bytes

  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class BadInput : public testing::TestWithParam<BadCase> {};

// Each bad file is checked four ways: the reader must name the expected check and leave the Image
// empty. Both the format's decoder and decode_picture, given the same bytes whatever their format,
// must give nothing.
TEST_P(BadInput, GivesNoPicture) {
  const BadCase& c = GetParam();
  Image image;
  EXPECT_EQ(c.format.read(c.bytes, image), c.reason);
  EXPECT_TRUE(image.empty());
  EXPECT_TRUE(c.format.decode(c.bytes).empty());
  EXPECT_TRUE(decode_picture(c.bytes, true).empty());
}

const Bytes empty_bytes;

// Size bounds traced: 16385 is one past the side limit of 16384. 8193 x 4097 = 33,566,721 pixels
// keeps both sides within it but exceeds 2^25 = 33,554,432. 65536 x 16384 x 4 bytes of RGBA is
// exactly 2^32, and 0x7FFFFFFF squared times 4 is just under 2^64. jpeg_with_size(24, 0) keeps the
// good file's width, so only the height is wrong.
INSTANTIATE_TEST_SUITE_P(
    Crafted, BadInput,
    testing::Values(
        // BMP: sizes
        BadCase{"bmp_zero_width", bmp, bmp_with(0, 1), Refusal::bad_size},
        BadCase{"bmp_zero_height", bmp, bmp_with(1, 0), Refusal::bad_size},
        BadCase{"bmp_negative_width", bmp, bmp_with(-2, 1), Refusal::bad_size},
        BadCase{"bmp_side_over_16384", bmp, bmp_with(16385, 1), Refusal::bad_size},
        BadCase{"bmp_top_down_side_over_16384", bmp, bmp_with(1, -16385), Refusal::bad_size},
        BadCase{"bmp_over_2_25_pixels", bmp, bmp_with(8193, 4097), Refusal::bad_size},
        BadCase{"bmp_rgba_size_over_32_bits", bmp, bmp_with(65536, 16384), Refusal::bad_size},
        BadCase{"bmp_rgba_size_over_64_bits", bmp, bmp_with(0x7FFFFFFF, 0x7FFFFFFF),
                Refusal::bad_size},
        BadCase{"bmp_height_int32_min", bmp, bmp_with(1, INT32_MIN), Refusal::bad_size},
        // BMP: depths, compression, palette, data
        BadCase{"bmp_16_bits", bmp, bmp_with(2, 2, 16), Refusal::unsupported},
        BadCase{"bmp_2_bits", bmp, bmp_with(2, 2, 2), Refusal::unsupported},
        BadCase{"bmp_0_bits", bmp, bmp_with(2, 2, 0), Refusal::unsupported},
        BadCase{"bmp_rle8", bmp, bmp_with(2, 2, 8, 2, 1), Refusal::unsupported},
        BadCase{"bmp_bit_fields", bmp, bmp_with(2, 2, 32, 0, 3), Refusal::unsupported},
        BadCase{"bmp_palette_larger_than_file", bmp, bmp_with(2, 2, 8, 1000), Refusal::bad_palette},
        BadCase{"bmp_palette_count_huge", bmp, bmp_with(2, 2, 8, 0xFFFFFFFF), Refusal::bad_palette},
        BadCase{"bmp_rows_end_early", bmp, cut(good_bmp24(), good_bmp24().size() - 1),
                Refusal::truncated},
        BadCase{"bmp_pixel_offset_past_end", bmp, patched(good_bmp24(), 10, {0xFF, 0xFF, 0, 0}),
                Refusal::truncated},
        BadCase{"bmp_header_size_66", bmp, patched(good_bmp24(), 14, {66}), Refusal::bad_header},
        BadCase{"bmp_header_larger_than_file", bmp, cut(patched(good_bmp24(), 14, {124}), 60),
                Refusal::truncated},
        BadCase{"bmp_only_signature", bmp, Bytes{'B', 'M', 0, 0, 0, 0, 0, 0}, Refusal::truncated},
        // JPEG
        BadCase{"jpeg_side_over_16384", jpeg, jpeg_with_size(16385, 16), Refusal::bad_size},
        BadCase{"jpeg_65535_square", jpeg, jpeg_with_size(65535, 65535), Refusal::bad_size},
        BadCase{"jpeg_over_2_25_pixels", jpeg, jpeg_with_size(8193, 4097), Refusal::bad_size},
        BadCase{"jpeg_zero_width", jpeg, jpeg_with_size(0, 16), Refusal::bad_size},
        BadCase{"jpeg_zero_height", jpeg, jpeg_with_size(24, 0), Refusal::bad_size},
        BadCase{"jpeg_only_start_marker", jpeg, Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0, 0, 0, 0},
                Refusal::no_image},
        BadCase{"jpeg_garbage_after_start", jpeg, Bytes{0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 7, 8},
                Refusal::truncated},
        BadCase{"jpeg_empty", jpeg, empty_bytes, Refusal::truncated},
        // PNG
        BadCase{"png_side_over_16384", png, test::with_png_size(good_png(), 16385, 1),
                Refusal::bad_size},
        BadCase{"png_over_2_25_pixels", png, test::with_png_size(good_png(), 8193, 4097),
                Refusal::bad_size},
        BadCase{"png_zero_width", png, test::with_png_size(good_png(), 0, 4), Refusal::bad_size},
        BadCase{"png_header_checksum_wrong", png, patched(good_png(), 29, {0x00, 0x00}),
                Refusal::bad_data},
        BadCase{"png_cut_in_image_data", png, cut(good_png(), good_png().size() - 16),
                Refusal::truncated},
        BadCase{"png_signature_only", png, cut(good_png(), 8), Refusal::truncated},
        // ICO and CUR
        BadCase{"ico_offset_past_end", ico, ico_pointing(40, 100000), Refusal::truncated},
        BadCase{"ico_length_past_end", ico, ico_pointing(100000, 22), Refusal::truncated},
        BadCase{"ico_offset_plus_length_wraps", ico, ico_pointing(0x20, 0xFFFFFFF0),
                Refusal::truncated},
        BadCase{"ico_length_shorter_than_bitmap", ico, ico_pointing(40 + 8 + 8, 22),
                Refusal::truncated},
        BadCase{"ico_directory_cut_short", ico, patched(good_ico_bitmap(), 4, {9}),
                Refusal::truncated},
        BadCase{"ico_mask_missing", ico,
                ico_of(test::icon_bitmap(3, 2, 24, {}, Bytes(24, 0x33), {})),
                Refusal::truncated},
        BadCase{"ico_bitmap_65535_square", ico,
                ico_of(test::icon_bitmap(65535, 65535, 1, {}, Bytes(16, 0), {})),
                Refusal::bad_size},
        BadCase{"ico_bitmap_top_down", ico,
                ico_of(patched(test::icon_bitmap(1, 1, 24, {}, Bytes(4, 0), Bytes(4, 0)), 8,
                               {0xFE, 0xFF, 0xFF, 0xFF})),
                Refusal::bad_header},
        BadCase{"ico_bitmap_rle", ico,
                ico_of(patched(test::icon_bitmap(1, 1, 8, {}, Bytes(4, 0), Bytes(4, 0)), 16, {1})),
                Refusal::unsupported},
        BadCase{"ico_bitmap_palette_past_entry", ico,
                ico_of(patched(test::icon_bitmap(1, 1, 8, {}, Bytes(4, 0), Bytes(4, 0)), 32, {0, 1})),
                Refusal::bad_palette},
        BadCase{"ico_png_entry_over_bound", ico, ico_of(test::with_png_size(good_png(), 20000, 4)),
                Refusal::bad_size},
        BadCase{"ico_no_entries", ico, Bytes{0, 0, 1, 0, 0, 0, 0, 0}, Refusal::no_image},
        BadCase{"ico_type_3", ico, patched(good_ico_bitmap(), 2, {3}), Refusal::bad_signature},
        // PCX
        BadCase{"pcx_run_past_row", pcx, pcx8({0xC5, 0x01, 0xC3, 0x02}, 4, 2, 4), Refusal::bad_data},
        BadCase{"pcx_run_into_next_row", pcx, pcx8({0x01, 0xC4, 0x01, 0xC3, 0x02}, 4, 2, 4),
                Refusal::bad_data},
        BadCase{"pcx_palette_missing", pcx, pcx8({0xC4, 0x01, 0xC4, 0x02}, 4, 2, 4, false),
                Refusal::bad_palette},
        BadCase{"pcx_palette_marker_wrong", pcx,
                patched(good_pcx8(), good_pcx8().size() - 769, {0x0D}), Refusal::bad_palette},
        BadCase{"pcx_rows_missing", pcx, pcx8({0xC4, 0x01}, 4, 2, 4), Refusal::truncated},
        BadCase{"pcx_count_byte_at_end", pcx, pcx8({0xC4, 0x01, 0xC4}, 4, 2, 4), Refusal::truncated},
        BadCase{"pcx_bytes_per_line_below_width", pcx, pcx8({0xC3, 0x01, 0xC3, 0x01}, 4, 2, 3),
                Refusal::bad_header},
        BadCase{"pcx_window_reversed", pcx, patched(good_pcx8(), 4, {5, 0}), Refusal::bad_size},
        BadCase{"pcx_side_over_16384", pcx, pcx8({}, 16385, 1, 16386), Refusal::bad_size},
        BadCase{"pcx_over_2_25_pixels", pcx, pcx8({}, 8193, 4097, 8194), Refusal::bad_size},
        BadCase{"pcx_three_planes", pcx, pcx_header_only(5, 8, 2, 2, 2, 3), Refusal::unsupported},
        BadCase{"pcx1_bytes_per_line_short", pcx, pcx_header_only(3, 1, 17, 1, 2),
                Refusal::bad_header},
        BadCase{"pcx1_version_5", pcx, patched(good_pcx1(), 1, {5}), Refusal::unsupported},
        BadCase{"pcx_header_only", pcx, cut(good_pcx8(), 128), Refusal::bad_palette}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- mutation ----

struct GoodFile {
  const char* name;
  // Builds the starting file afresh for each test.
  std::function<Bytes()> make;
  Decoder decode;
  // Whether every cut gives no picture (JPEG shows what it has; PNG needs no IEND here).
  bool cuts_refused;

  friend void PrintTo(const GoodFile& c, std::ostream* os) { *os << c.name; }
};

class Mutation : public testing::TestWithParam<GoodFile> {};

// An empty Image counts as refused and passes. Any other must have positive sides, at most
// max_picture_pixels pixels and exactly 4 bytes per pixel.
void expect_whole(const Image& image) {
  if (image.empty()) return;
  ASSERT_GT(image.width, 0);
  ASSERT_GT(image.height, 0);
  // Multiplied in 64 bits so that two large sides cannot overflow int before the compare.
  ASSERT_LE(static_cast<std::int64_t>(image.width) * image.height, max_picture_pixels);
  ASSERT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width) * image.height * 4);
}

TEST_P(Mutation, EveryByteChangedDecodesSafely) {
  const Bytes good = GetParam().make();
  // Unless the start decodes, its mutants would only repeat a refusal.
  ASSERT_FALSE(GetParam().decode(good).empty()) << "the starting file must decode";
  for (std::size_t i = 0; i < good.size(); ++i) {
    // 0x01 flips the low bit, 0x80 the high bit and 0xFF all eight. A 200-byte file thus gives 600
    // mutants, each decoded twice.
    for (const std::uint8_t change : {0x01, 0x80, 0xFF}) {
      Bytes bytes = good;
      bytes[i] ^= change;
      SCOPED_TRACE("byte " + std::to_string(i) + " ^ " + std::to_string(change));
      expect_whole(GetParam().decode(bytes));
      // An exactly sized buffer, so that any read past the end is caught.
      const auto exact = std::make_unique<std::uint8_t[]>(bytes.size());
      std::memcpy(exact.get(), bytes.data(), bytes.size());
      // decode_picture reads the span over that exact buffer, and its still Image is held to the
      // same rules.
      expect_whole(decode_picture({exact.get(), bytes.size()}, true).still);
    }
  }
}

TEST_P(Mutation, EveryCutDecodesSafely) {
  const Bytes good = GetParam().make();
  // Every length from 0 up to one byte short of the whole file.
  for (std::size_t keep = 0; keep < good.size(); ++keep) {
    SCOPED_TRACE("first " + std::to_string(keep) + " bytes");
    const Image image = GetParam().decode(cut(good, keep));
    expect_whole(image);
    // Only formats marked cuts_refused must give nothing for every cut; the others need only give
    // a whole picture when they give one.
    if (GetParam().cuts_refused) {
      EXPECT_TRUE(image.empty());
    }
  }
}

// The BMP, ICO, CUR and PCX files must refuse every cut; the JPEG and PNG files need not.
INSTANTIATE_TEST_SUITE_P(
    Formats, Mutation,
    testing::Values(GoodFile{"bmp8", good_bmp8, decode_bmp, true},
                    GoodFile{"bmp24", good_bmp24, decode_bmp, true},
                    GoodFile{"jpeg_baseline", [] { return good_jpeg(false); }, decode_jpeg, false},
                    GoodFile{"jpeg_progressive", [] { return good_jpeg(true); }, decode_jpeg, false},
                    GoodFile{"jpeg_ycck", good_jpeg_cmyk, decode_jpeg, false},
                    GoodFile{"png", good_png, decode_png, false},
                    GoodFile{"png16_interlaced", good_png16_interlaced, decode_png, false},
                    GoodFile{"ico_bitmap", good_ico_bitmap, decode_ico, true},
                    GoodFile{"cur_png", good_ico_png, decode_ico, true},
                    GoodFile{"pcx8", good_pcx8, decode_pcx, true},
                    GoodFile{"pcx1", good_pcx1, decode_pcx, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mutation, PngCutBeforeItsEndChunkGivesNoPicture) {
  const Bytes good = good_png();
  // The loop stops 12 bytes short, the length of the empty IEND chunk, so every cut here also
  // loses at least one byte before IEND. Cuts that lose only part or all of IEND are left to the
  // Mutation suite, where PNG's cuts_refused is false.
  for (std::size_t keep = 0; keep + 12 < good.size(); ++keep) {
    EXPECT_TRUE(decode_png(cut(good, keep)).empty()) << "first " << keep << " bytes";
  }
}

}  // namespace
}  // namespace miaohui
