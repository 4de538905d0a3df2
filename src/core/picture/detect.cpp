/*
 * Recognises a picture format from the first eight bytes by trying a fixed table of byte tests in
 * order, the first match deciding. format_name maps each format to the short name shown for it,
 * both PCX kinds sharing one name.
 */
#include "picture/decode.h"

namespace miaohui {

namespace {

// Little-endian 16-bit word at i; it reads b[i + 1], which every use below keeps inside the
// eight-byte head.
std::uint16_t word_at(std::span<const std::uint8_t> b, std::size_t i) {
  return static_cast<std::uint16_t>(b[i] | (b[i + 1] << 8));
}

// One row a format; the first row that matches decides.
struct FormatRule {
  PictureFormat format;
  bool (*matches)(std::span<const std::uint8_t> head);
};

// ICO and CUR differ only in the type word, 1 or 2, after a zero reserved word and a nonzero
// count: bytes 00 00 01 00 03 00 give ICO. The two PCX rows differ in the bits-per-pixel byte, 8
// or 1; pcx8 takes versions 0 to 5 but pcx1 only version 3.
constexpr FormatRule format_rules[] = {
    {PictureFormat::bmp, [](auto b) { return b[0] == 0x42 && b[1] == 0x4D; }},
    {PictureFormat::jpeg, [](auto b) { return b[0] == 0xFF && b[1] == 0xD8; }},
    {PictureFormat::png,
     [](auto b) { return b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47; }},
    {PictureFormat::ico,
     [](auto b) { return word_at(b, 0) == 0 && word_at(b, 2) == 1 && word_at(b, 4) > 0; }},
    {PictureFormat::cur,
     [](auto b) { return word_at(b, 0) == 0 && word_at(b, 2) == 2 && word_at(b, 4) > 0; }},
    {PictureFormat::gif,
     [](auto b) {
       return b[0] == 0x47 && b[1] == 0x49 && b[2] == 0x46 && b[3] == 0x38 &&
              (b[4] == 0x37 || b[4] == 0x39) && b[5] == 0x61;
     }},
    {PictureFormat::pcx8,
     [](auto b) { return b[0] == 0x0A && b[1] <= 5 && b[2] == 1 && b[3] == 8; }},
    {PictureFormat::pcx1,
     [](auto b) { return b[0] == 0x0A && b[1] == 3 && b[2] == 1 && b[3] == 1; }},
};

}  // namespace

PictureFormat detect_format(std::span<const std::uint8_t> bytes) {
  // With eight bytes present, every rule's lambda can read head[0] to head[7] without its own
  // bounds check.
  if (bytes.size() < 8) return PictureFormat::unknown;
  const auto head = bytes.first(8);
  for (const FormatRule& rule : format_rules) {
    if (rule.matches(head)) return rule.format;
  }
  return PictureFormat::unknown;
}

std::string_view format_name(PictureFormat format) {
  switch (format) {
    case PictureFormat::bmp: return "BMP";
    case PictureFormat::jpeg: return "JPEG";
    case PictureFormat::png: return "PNG";
    case PictureFormat::ico: return "ICO";
    case PictureFormat::cur: return "CUR";
    case PictureFormat::gif: return "GIF";
    case PictureFormat::pcx8:
    case PictureFormat::pcx1: return "PCX";
    case PictureFormat::unknown: break;
  }
  return "unknown";
}

}  // namespace miaohui
