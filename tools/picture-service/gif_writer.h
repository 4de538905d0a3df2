#pragma once

#include <QImage>

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace miaohui {

// A palette of 256 colours and, for every colour at 5 bits a channel, the index of its nearest
// palette colour.
struct GifPalette {
  std::array<GifColorType, 256> colours{};
  std::vector<std::uint8_t> index_of_bin = std::vector<std::uint8_t>(1 << 15, 0);
};

// The 256 most frequent colours of the frames (at 5 bits a channel); any other colour, seen in
// them or not, takes the nearest of them.
GifPalette make_gif_palette(std::span<const QImage> frames);

// Encodes frames of one size, each Format_RGB32, in a palette made for frames like them (the
// still layers with a sample of the request's text, drawn once).
std::vector<std::uint8_t> encode_gif(std::span<const QImage> frames, const GifPalette& palette, int delay_cs);

// Encodes frames of one size as a GIF89a that loops for ever, each frame shown delay_cs
// hundredths of a second. All frames share one palette of their 256 most frequent colours
// (at 5 bits a channel); any other colour takes the nearest of them. Empty on failure.
std::vector<std::uint8_t> encode_gif(std::span<const QImage> frames, int delay_cs);

}  // namespace miaohui
