#include "encoders.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace miaohui {

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jump_out(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

void install(JHUFF_TBL*& slot, const HuffmanTable& table, j_compress_ptr info) {
  if (!slot) slot = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(info));
  std::memcpy(slot->bits, table.bits.data(), table.bits.size());
  std::memset(slot->huffval, 0, sizeof slot->huffval);
  std::memcpy(slot->huffval, table.symbols.data(), std::min(table.symbols.size(), sizeof slot->huffval));
  slot->sent_table = FALSE;
}

}  // namespace

namespace {

// Codes the rows [top, top + height) of image as a picture of their own; with restart_every_row,
// a restart marker ends each row of MCUs (16 pixel rows with 4:2:0 chroma) but the last.
std::vector<std::uint8_t> code_jpeg(const QImage& image, int top, int height, int quality, const JpegHuffman* huffman,
                                    bool restart_every_row) {
  if (image.format() != QImage::Format_RGB32 || image.isNull() || top < 0 || height <= 0 || top + height > image.height()) {
    return {};
  }
  jpeg_compress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jump_out;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> out;
  // Nothing with a destructor lives between here and a longjmp.
  if (setjmp(error.jump) == 0) {
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;  // Format_RGB32 on a little-endian machine
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (huffman) {
      for (int i = 0; i < 2; ++i) {
        install(info.dc_huff_tbl_ptrs[i], huffman->dc[static_cast<std::size_t>(i)], &info);
        install(info.ac_huff_tbl_ptrs[i], huffman->ac[static_cast<std::size_t>(i)], &info);
      }
    } else {
      info.optimize_coding = TRUE;  // Huffman tables made for the picture: some 5 % smaller, same pixels
    }
    if (restart_every_row) info.restart_in_rows = 1;
    info.density_unit = 1;  // 96 dots an inch, as the pictures are meant for screens
    info.X_density = info.Y_density = 96;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(top + static_cast<int>(info.next_scanline)));
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + size);
  }
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// A marker segment of a JPEG's head: its marker and where its contents lie.
struct Segment {
  std::uint8_t marker;
  std::size_t begin, end;
};

// The segments of a JPEG from its start up to and including its start of scan. Empty when the
// file is not so made.
std::vector<Segment> head_segments(const std::vector<std::uint8_t>& jpeg) {
  std::vector<Segment> segments;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
    const std::size_t end = at + 2 + length;
    if (length < 2 || end > jpeg.size()) return {};
    segments.push_back({jpeg[at + 1], at + 4, end});
    if (jpeg[at + 1] == 0xDA) return segments;
    at = end;
  }
  return {};
}

// Where a JPEG's scan data begins: after its start-of-scan segment. 0 when there is none.
std::size_t scan_start(const std::vector<std::uint8_t>& jpeg) {
  const std::vector<Segment> segments = head_segments(jpeg);
  return segments.empty() ? 0 : segments.back().end;
}

// The coded rows of MCUs of a JPEG's scan, split at its restart markers (the markers left out);
// the scan ends with the end-of-image marker. Empty when the JPEG is not so made.
std::vector<std::vector<std::uint8_t>> scan_rows(const std::vector<std::uint8_t>& jpeg, std::size_t start) {
  std::vector<std::vector<std::uint8_t>> rows;
  if (start == 0 || jpeg.size() < start + 2 || jpeg[jpeg.size() - 2] != 0xFF || jpeg.back() != 0xD9) return rows;
  const std::size_t end = jpeg.size() - 2;
  std::size_t from = start;
  for (std::size_t at = start; at + 1 < end; ++at) {
    // In coded data a 0xFF byte is followed by 0x00; a restart marker is 0xFF 0xD0 to 0xD7.
    if (jpeg[at] == 0xFF && jpeg[at + 1] >= 0xD0 && jpeg[at + 1] <= 0xD7) {
      rows.emplace_back(jpeg.begin() + static_cast<std::ptrdiff_t>(from), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
      from = at + 2;
      ++at;
    }
  }
  rows.emplace_back(jpeg.begin() + static_cast<std::ptrdiff_t>(from), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
  return rows;
}

}  // namespace

std::vector<std::uint8_t> encode_jpeg(const QImage& image, int quality, const JpegHuffman* huffman,
                                      bool restart_every_row) {
  return code_jpeg(image, 0, image.height(), quality, huffman, restart_every_row);
}

JpegRows::JpegRows(const QImage& base, int quality, const JpegHuffman& tables)
    : base_(base), quality_(quality), tables_(tables) {
  const std::vector<std::uint8_t> whole = code_jpeg(base, 0, base.height(), quality, &tables, true);
  const std::size_t start = scan_start(whole);
  rows_ = scan_rows(whole, start);
  if (rows_.size() != static_cast<std::size_t>((base.height() + row_height - 1) / row_height)) {
    rows_.clear();
    return;
  }
  head_.assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(start));
}

std::size_t JpegRows::kept_bytes() const {
  std::size_t bytes = head_.size();
  for (const auto& row : rows_) bytes += row.size();
  return bytes;
}

std::vector<std::uint8_t> JpegRows::encode(const QImage& image) const {
  if (!valid() || image.size() != base_.size() || image.format() != base_.format()) return {};
  const int height = image.height();
  const int count = static_cast<int>(rows_.size());
  const auto same_row = [&](int row) {
    if (image.constBits() == base_.constBits()) return true;
    const int bottom = std::min(height, (row + 1) * row_height);
    for (int y = row * row_height; y < bottom; ++y) {
      if (std::memcmp(image.constScanLine(y), base_.constScanLine(y), static_cast<std::size_t>(image.bytesPerLine())) != 0) {
        return false;
      }
    }
    return true;
  };

  std::vector<std::uint8_t> out = head_;
  out.reserve(kept_bytes() + kept_bytes() / 4);
  for (int row = 0; row < count;) {
    if (same_row(row)) {
      out.insert(out.end(), rows_[static_cast<std::size_t>(row)].begin(), rows_[static_cast<std::size_t>(row)].end());
      if (row + 1 < count) out.insert(out.end(), {0xFF, static_cast<std::uint8_t>(0xD0 + row % 8)});
      ++row;
      continue;
    }
    // A run of changed rows, coded together: its own restart markers are numbered from its
    // first row, so each row's bytes are taken and the markers numbered as in the whole.
    int last = row + 1;
    while (last < count && !same_row(last)) ++last;
    const int top = row * row_height;
    const std::vector<std::uint8_t> run =
        code_jpeg(image, top, std::min(height, last * row_height) - top, quality_, &tables_, true);
    const std::vector<std::vector<std::uint8_t>> coded = scan_rows(run, scan_start(run));
    if (coded.size() != static_cast<std::size_t>(last - row)) return {};
    for (const auto& bytes : coded) {
      out.insert(out.end(), bytes.begin(), bytes.end());
      if (row + 1 < count) out.insert(out.end(), {0xFF, static_cast<std::uint8_t>(0xD0 + row % 8)});
      ++row;
    }
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

HuffmanTable huffman_table(const std::array<std::uint32_t, 256>& frequencies) {
  // Symbol 256 is a reserved one of frequency 1: it takes the code of all ones, which a JPEG
  // may not use, and is dropped at the end.
  constexpr int reserved = 256;
  std::array<std::uint64_t, 257> freq{};
  std::copy(frequencies.begin(), frequencies.end(), freq.begin());
  freq[reserved] = 1;
  std::array<int, 257> size{};  // each symbol's code length
  std::array<int, 257> next{};  // the symbols of one subtree, chained
  next.fill(-1);
  for (;;) {
    // The two least frequent subtrees (on a tie, the higher symbol), joined.
    int a = -1, b = -1;
    for (int i = 0; i <= reserved; ++i) {
      if (freq[i] == 0) continue;
      if (a < 0 || freq[i] <= freq[a]) {
        b = a;
        a = i;
      } else if (b < 0 || freq[i] <= freq[b]) {
        b = i;
      }
    }
    if (b < 0) break;
    freq[a] += freq[b];
    freq[b] = 0;
    for (int i = a;; i = next[i]) {
      ++size[i];
      if (next[i] < 0) {
        next[i] = b;
        break;
      }
    }
    for (int i = b; i >= 0; i = next[i]) ++size[i];
  }
  std::array<int, 258> count{};  // how many codes of each length
  for (int length : size) {
    if (length > 0) ++count[static_cast<std::size_t>(length)];
  }
  // Codes over 16 bits moved up (Annex K.3): two longest leaves hang off a shorter one.
  for (int i = 257; i > 16; --i) {
    while (count[static_cast<std::size_t>(i)] > 0) {
      int j = i - 2;
      while (count[static_cast<std::size_t>(j)] == 0) --j;
      count[static_cast<std::size_t>(i)] -= 2;
      count[static_cast<std::size_t>(i - 1)] += 1;
      count[static_cast<std::size_t>(j + 1)] += 2;
      count[static_cast<std::size_t>(j)] -= 1;
    }
  }
  int longest = 16;
  while (longest > 0 && count[static_cast<std::size_t>(longest)] == 0) --longest;
  if (longest > 0) --count[static_cast<std::size_t>(longest)];  // the reserved code's

  HuffmanTable table;
  for (int i = 1; i <= 16; ++i) table.bits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count[static_cast<std::size_t>(i)]);
  // Symbols in order of their lengths before the move, then of their values: the shortest codes
  // go to the most frequent.
  for (int length = 1; length <= 256; ++length) {
    for (int symbol = 0; symbol < reserved; ++symbol) {
      if (size[static_cast<std::size_t>(symbol)] == length) table.symbols.push_back(static_cast<std::uint8_t>(symbol));
    }
  }
  return table;
}

namespace {

// Code lengths by symbol from a JPEG's Huffman table segments (class 0 DC, 1 AC; id 0 or 1).
struct StoredLengths {
  std::array<std::array<std::array<int, 256>, 2>, 2> length{};  // [class][id][symbol], 0 = none
  std::array<std::array<bool, 2>, 2> seen{};
};

std::optional<StoredLengths> stored_lengths(const std::vector<std::uint8_t>& jpeg) {
  const std::vector<Segment> segments = head_segments(jpeg);
  if (segments.empty()) return std::nullopt;
  StoredLengths out;
  for (const auto& [marker, begin, end] : segments) {
    if (marker == 0xC4) {
      std::size_t p = begin;
      while (p + 17 <= end) {
        const int table_class = jpeg[p] >> 4, id = jpeg[p] & 15;
        if (table_class > 1 || id > 1) return std::nullopt;
        std::size_t symbol_at = p + 17;
        for (int bits = 1; bits <= 16; ++bits) {
          for (int n = 0; n < jpeg[p + static_cast<std::size_t>(bits)]; ++n) {
            if (symbol_at >= end) return std::nullopt;
            out.length[static_cast<std::size_t>(table_class)][static_cast<std::size_t>(id)][jpeg[symbol_at++]] = bits;
          }
        }
        out.seen[static_cast<std::size_t>(table_class)][static_cast<std::size_t>(id)] = true;
        p = symbol_at;
      }
    }
  }
  return out;
}

// Every symbol a baseline 8-bit JPEG codes: DC, the size of a difference (0 to 11); AC, end of
// block, sixteen zeros, and a run of 0 to 15 zeros with a value's size (1 to 10).
bool baseline_symbol(int table_class, int symbol) {
  if (table_class == 0) return symbol <= 11;
  const int run = symbol >> 4, value_size = symbol & 15;
  return symbol == 0x00 || symbol == 0xF0 || (run <= 15 && value_size >= 1 && value_size <= 10);
}

}  // namespace

std::optional<JpegHuffman> jpeg_huffman_for(const QImage& sample, int quality) {
  const std::optional<StoredLengths> stored = stored_lengths(encode_jpeg(sample, quality));
  if (!stored) return std::nullopt;
  JpegHuffman out;
  for (int table_class = 0; table_class < 2; ++table_class) {
    for (int id = 0; id < 2; ++id) {
      if (!stored->seen[static_cast<std::size_t>(table_class)][static_cast<std::size_t>(id)]) return std::nullopt;
      // A symbol the sample codes in n bits stands for about 2^-n of the symbols; one it never
      // codes is given the least weight, so that it gets a code and costs the others little.
      std::array<std::uint32_t, 256> frequencies{};
      for (int symbol = 0; symbol < 256; ++symbol) {
        const int length = stored->length[static_cast<std::size_t>(table_class)][static_cast<std::size_t>(id)]
                                         [static_cast<std::size_t>(symbol)];
        if (length > 0) {
          frequencies[static_cast<std::size_t>(symbol)] = 1u << (24 - length);
        } else if (baseline_symbol(table_class, symbol)) {
          frequencies[static_cast<std::size_t>(symbol)] = 1;
        }
      }
      HuffmanTable table = huffman_table(frequencies);
      (table_class == 0 ? out.dc : out.ac)[static_cast<std::size_t>(id)] = std::move(table);
    }
  }
  return out;
}

static_assert(png_filter_none == PNG_FILTER_NONE && png_filter_sub == PNG_FILTER_SUB && png_filter_up == PNG_FILTER_UP &&
              png_filter_avg == PNG_FILTER_AVG && png_filter_paeth == PNG_FILTER_PAETH && png_filters_all == PNG_ALL_FILTERS);

namespace {

void append_png(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_png(png_structp) {}

}  // namespace

std::vector<std::uint8_t> encode_png(const QImage& image, int level, int filters) {
  if (image.isNull()) return {};
  const bool alpha = image.hasAlphaChannel();
  const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> out;
  std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.height()));
  for (int y = 0; y < pixels.height(); ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(pixels.constScanLine(y));
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, append_png, flush_png);
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width()), static_cast<png_uint_32>(pixels.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);  // 96 dots an inch
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
  } else {
    out.clear();
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return out;
}

}  // namespace miaohui
