#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace miaohui {

struct GifColour {
  std::uint8_t red, green, blue;
};

// A palette of 256 colours and, for every colour at 5 bits a channel, the index of its nearest
// palette colour.
struct GifPalette {
  std::array<GifColour, 256> colours{};
  std::vector<std::uint8_t> index_of_bin = std::vector<std::uint8_t>(1 << 15, 0);
};

// The 256 most frequent colours of the frames (at 5 bits a channel); any other colour, seen in
// them or not, takes the nearest of them. Frames are Format_RGB32.
GifPalette make_gif_palette(std::span<const QImage> frames);

// The rows [top, bottom) of a frame that a request may change.
struct GifBand {
  int top = 0, bottom = 0;
};

// LZW codes, each with its width in bits above its low 16 bits.
struct GifCodes {
  std::vector<std::uint32_t> codes;
  int end_width = 9;
};

// Where an LZW coder stands: its table's entries (slot, code), the width of its next code, the
// next free code and the code of the pixels read and not yet written (-1: none).
struct GifState {
  std::vector<std::pair<std::uint32_t, std::uint16_t>> entries;
  int width = 9;
  std::uint32_t next = 258;
  int prefix = -1;
};

// The still frames of an animation, coded once: the rows above each frame's band are kept as
// LZW codes with the coder's state after them, the rows below as codes that begin with a
// cleared table; a request codes only its band, going on from the kept state, so that the
// frame's data is the rows above and the band as one run, a clear code, and the rows below. The bytes
// are those of a GIF89a that loops for ever, each frame shown delay_cs hundredths of a second,
// all in the palette given.
class GifFrames {
 public:
  GifFrames(std::span<const QImage> still, GifPalette palette, std::vector<GifBand> bands, int delay_cs);
  // frames: the still frames with the request drawn in their bands only (Format_RGB32). Empty
  // when they do not match the still ones in count, size or format.
  std::vector<std::uint8_t> encode(std::span<const QImage> frames) const;
  std::size_t kept_bytes() const;

 private:
  struct Frame {
    GifBand band;
    GifCodes above, below;
    GifState after_above;
  };
  GifPalette palette_;
  int delay_cs_ = 0, width_ = 0, height_ = 0;
  std::vector<Frame> frames_;
};

// Frames of one size (Format_RGB32) as a GIF89a coded whole, in the palette given.
std::vector<std::uint8_t> encode_gif(std::span<const QImage> frames, const GifPalette& palette, int delay_cs);

// Frames of one size in a palette of their 256 most frequent colours. Empty on failure.
std::vector<std::uint8_t> encode_gif(std::span<const QImage> frames, int delay_cs);

}  // namespace miaohui
