#include "gif_writer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <numeric>

namespace miaohui {

namespace {

constexpr int palette_size = 256;
constexpr int bins = 1 << 15;

int bin_of(QRgb c) { return ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3); }

}  // namespace

// Popularity quantiser: the pictures are flat colours with soft edges, so the most frequent
// colours are the ones that matter and the edges fall to their neighbours.
GifPalette make_gif_palette(std::span<const QImage> frames) {
  struct Bin {
    std::uint64_t count = 0, r = 0, g = 0, b = 0;
  };
  std::vector<Bin> hist(bins);
  for (const QImage& frame : frames) {
    for (int y = 0; y < frame.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      for (int x = 0; x < frame.width(); ++x) {
        Bin& bin = hist[static_cast<std::size_t>(bin_of(row[x]))];
        ++bin.count;
        bin.r += static_cast<std::uint64_t>(qRed(row[x]));
        bin.g += static_cast<std::uint64_t>(qGreen(row[x]));
        bin.b += static_cast<std::uint64_t>(qBlue(row[x]));
      }
    }
  }
  std::vector<int> order(bins);
  std::iota(order.begin(), order.end(), 0);
  std::partial_sort(order.begin(), order.begin() + palette_size, order.end(),
                    [&](int a, int b) { return hist[static_cast<std::size_t>(a)].count > hist[static_cast<std::size_t>(b)].count; });

  GifPalette palette;
  int used = 0;
  for (int i = 0; i < palette_size && hist[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].count > 0; ++i, ++used) {
    const Bin& bin = hist[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
    palette.colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(bin.r / bin.count),
                                                     static_cast<std::uint8_t>(bin.g / bin.count),
                                                     static_cast<std::uint8_t>(bin.b / bin.count)};
  }
  for (int b = 0; b < bins; ++b) {
    // A colour seen stands for its bin by the mean of its pixels, an unseen bin by its middle.
    const Bin& bin = hist[static_cast<std::size_t>(b)];
    const int r = bin.count ? static_cast<int>(bin.r / bin.count) : ((b >> 10) << 3) + 4;
    const int g = bin.count ? static_cast<int>(bin.g / bin.count) : (((b >> 5) & 31) << 3) + 4;
    const int bl = bin.count ? static_cast<int>(bin.b / bin.count) : ((b & 31) << 3) + 4;
    int best = 0, best_distance = INT32_MAX;
    for (int i = 0; i < used; ++i) {
      const GifColour& c = palette.colours[static_cast<std::size_t>(i)];
      const int dr = r - c.red, dg = g - c.green, db = bl - c.blue;
      const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (distance < best_distance) {
        best_distance = distance;
        best = i;
      }
    }
    palette.index_of_bin[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(best);
  }
  return palette;
}

namespace {

// GIF's LZW with 8-bit pixels: codes of 9 to 12 bits, 256 clears the table, 257 ends the data.
constexpr std::uint32_t clear_code = 256, end_code = 257, first_free = 258, table_full = 4095;

// A table from (prefix code, pixel) to code, cleared by forgetting what was put in; one a
// thread, as it is large.
struct LzwTable {
  std::vector<std::uint16_t> code = std::vector<std::uint16_t>(4096 * 256, 0);
  std::vector<std::uint32_t> used;
  void clear() {
    for (std::uint32_t slot : used) code[slot] = 0;
    used.clear();
  }
};

// Codes pixels as giflib does (a code's width grows after it is written, once the next free
// code no longer fits; a full table is cleared), into runs of codes without the clear code
// that begins each run. Where a run may stop and go on later, from the same state, is the
// caller's: GifFrames keeps the state after the rows above a band.
class LzwCoder {
 public:
  LzwCoder() : table_(thread_table()) { table_.clear(); }

  void restore(const GifState& state) {
    table_.clear();
    for (const auto& [slot, code] : state.entries) {
      table_.code[slot] = code;
      table_.used.push_back(slot);
    }
    width_ = state.width;
    next_ = state.next;
    prefix_ = state.prefix;
  }

  GifState state() const {
    GifState state{{}, width_, next_, prefix_};
    state.entries.reserve(table_.used.size());
    for (std::uint32_t slot : table_.used) state.entries.emplace_back(slot, table_.code[slot]);
    return state;
  }

  void add(const std::uint8_t* pixels, std::size_t count, GifCodes& out) {
    std::size_t i = 0;
    if (prefix_ < 0 && count > 0) prefix_ = pixels[i++];
    auto prefix = static_cast<std::uint32_t>(prefix_);
    for (; i < count; ++i) {
      const std::uint32_t slot = prefix << 8 | pixels[i];
      if (const std::uint16_t known = table_.code[slot]) {
        prefix = known;
        continue;
      }
      put(prefix, out);
      if (next_ >= table_full) {
        put(clear_code, out);
        table_.clear();
        width_ = 9;
        next_ = first_free;
      } else {
        table_.code[slot] = static_cast<std::uint16_t>(next_++);
        table_.used.push_back(slot);
      }
      prefix = pixels[i];
    }
    if (prefix_ >= 0) prefix_ = static_cast<int>(prefix);
  }

  // Writes the pending code; out.end_width is then the width of the code after the run.
  void finish(GifCodes& out) {
    if (prefix_ >= 0) put(static_cast<std::uint32_t>(prefix_), out);
    prefix_ = -1;
    out.end_width = width_;
  }

 private:
  static LzwTable& thread_table() {
    thread_local LzwTable table;
    return table;
  }
  void put(std::uint32_t code, GifCodes& out) {
    out.codes.push_back(code | static_cast<std::uint32_t>(width_) << 16);
    if (next_ >= (1u << width_) && width_ < 12) ++width_;
  }

  LzwTable& table_;
  int width_ = 9;
  std::uint32_t next_ = first_free;
  int prefix_ = -1;  // the code of the pixels read and not yet written; -1: none
};

GifCodes code_run(const std::vector<std::uint8_t>& pixels) {
  GifCodes run;
  LzwCoder coder;
  coder.add(pixels.data(), pixels.size(), run);
  coder.finish(run);
  return run;
}

// Writes codes least significant bit first into sub-blocks of at most 255 bytes.
class BlockWriter {
 public:
  explicit BlockWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void put(std::uint32_t code, int width) {
    bits_ |= static_cast<std::uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      byte(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void put(const GifCodes& run) {
    for (std::uint32_t c : run.codes) put(c & 0xFFFF, static_cast<int>(c >> 16));
  }
  void finish() {
    if (count_ > 0) byte(static_cast<std::uint8_t>(bits_));
    if (!block_.empty()) flush();
    out_.push_back(0);
  }

 private:
  void byte(std::uint8_t b) {
    block_.push_back(b);
    if (block_.size() == 255) flush();
  }
  void flush() {
    out_.push_back(static_cast<std::uint8_t>(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }
  std::vector<std::uint8_t>& out_;
  std::vector<std::uint8_t> block_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

void put16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void map_rows(const QImage& frame, const GifPalette& palette, int top, int bottom, std::vector<std::uint8_t>& out) {
  const int width = frame.width();
  out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(bottom - top));
  std::uint8_t* to = out.data();
  for (int y = top; y < bottom; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
    for (int x = 0; x < width; ++x) *to++ = palette.index_of_bin[static_cast<std::size_t>(bin_of(row[x]))];
  }
}

}  // namespace

GifFrames::GifFrames(std::span<const QImage> still, GifPalette palette, std::vector<GifBand> bands, int delay_cs)
    : palette_(std::move(palette)), delay_cs_(delay_cs) {
  if (still.empty() || bands.size() != still.size()) return;
  width_ = still.front().width();
  height_ = still.front().height();
  if (width_ <= 0 || height_ <= 0 || width_ > 0xFFFF || height_ > 0xFFFF) return;
  std::vector<std::uint8_t> pixels;
  for (std::size_t i = 0; i < still.size(); ++i) {
    if (still[i].size() != still.front().size() || still[i].format() != QImage::Format_RGB32) return;
    Frame frame;
    frame.band = {std::clamp(bands[i].top, 0, height_), std::clamp(bands[i].bottom, 0, height_)};
    frame.band.bottom = std::max(frame.band.top, frame.band.bottom);
    // Above the band: coded, with the coder's state kept for the band to go on from.
    map_rows(still[i], palette_, 0, frame.band.top, pixels);
    LzwCoder coder;
    coder.add(pixels.data(), pixels.size(), frame.above);
    frame.after_above = coder.state();
    // Below it: a run of its own, after a clear code.
    map_rows(still[i], palette_, frame.band.bottom, height_, pixels);
    frame.below = code_run(pixels);
    frames_.push_back(std::move(frame));
  }
}

std::size_t GifFrames::kept_bytes() const {
  std::size_t bytes = palette_.index_of_bin.size();
  for (const Frame& f : frames_) {
    bytes += (f.above.codes.size() + f.below.codes.size()) * sizeof(std::uint32_t) +
             f.after_above.entries.size() * sizeof(f.after_above.entries[0]);
  }
  return bytes;
}

std::vector<std::uint8_t> GifFrames::encode(std::span<const QImage> frames) const {
  if (frames_.empty() || frames.size() != frames_.size()) return {};
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, width_);
  put16(out, height_);
  out.insert(out.end(), {0xF7, 0, 0});  // a global table of 256 colours, 8 bits a channel
  for (const GifColour& c : palette_.colours) out.insert(out.end(), {c.red, c.green, c.blue});
  // NETSCAPE2.0 application block: loop for ever.
  const std::uint8_t loop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  out.insert(out.end(), std::begin(loop), std::end(loop));

  std::vector<std::uint8_t> pixels;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& still = frames_[i];
    if (frames[i].width() != width_ || frames[i].height() != height_ || frames[i].format() != QImage::Format_RGB32) {
      return {};
    }
    // Graphic control: no disposal, the delay, no transparency; then the whole frame.
    out.insert(out.end(), {0x21, 0xF9, 4, 0x04});
    put16(out, delay_cs_);
    out.insert(out.end(), {0, 0, 0x2C, 0, 0, 0, 0});
    put16(out, width_);
    put16(out, height_);
    out.insert(out.end(), {0, 8});
    // The rows above the band were coded once; the band goes on from where they stopped, and
    // the rows below, coded once too, begin with a clear code.
    map_rows(frames[i], palette_, still.band.top, still.band.bottom, pixels);
    GifCodes band;
    LzwCoder coder;
    coder.restore(still.after_above);
    coder.add(pixels.data(), pixels.size(), band);
    coder.finish(band);
    BlockWriter writer(out);
    writer.put(clear_code, 9);
    writer.put(still.above);
    writer.put(band);
    int width = band.end_width;
    if (!still.below.codes.empty()) {
      writer.put(clear_code, width);
      writer.put(still.below);
      width = still.below.end_width;
    }
    writer.put(end_code, width);
    writer.finish();
  }
  out.push_back(0x3B);
  return out;
}

std::vector<std::uint8_t> encode_gif(std::span<const QImage> frames, const GifPalette& palette, int delay_cs) {
  if (frames.empty()) return {};
  const std::vector<GifBand> whole(frames.size(), GifBand{0, frames.front().height()});
  return GifFrames(frames, palette, whole, delay_cs).encode(frames);
}

std::vector<std::uint8_t> encode_gif(std::span<const QImage> frames, int delay_cs) {
  std::vector<QImage> rgb;
  for (const QImage& frame : frames) rgb.push_back(frame.convertToFormat(QImage::Format_RGB32));
  return encode_gif(rgb, make_gif_palette(rgb), delay_cs);
}

}  // namespace miaohui
