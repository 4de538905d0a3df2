/*
 * Decodes the benchmark inputs with the reference libraries libjpeg, libpng, stb_image and giflib,
 * and with two hand-written decoders for 8-bit PCX and 32-bit ICO. Each decoder returns the number
 * of pixels it produced, or 0 on any failure, which the benchmark runner treats as an error.
 * Decoders that take a vector write RGBA into it, so the caller can keep its capacity across
 * iterations. The stb decoders free their pixels at once, and the plain decoders fill a local
 * buffer that benchmark_keep holds against optimization.
 */
#include "reference.h"

#include <gif_lib.h>
#include <png.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace miaohui::bench {

namespace {

// mgr is the first member, so the cinfo->err pointer that points at it can be cast back to the
// whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back to the setjmp in
// libjpeg_decode.
void jpeg_fail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

}  // namespace

std::size_t libjpeg_decode(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& rgba) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  // A nonzero return means jpeg_fail jumped back here mid-decode, so the decompress object is
  // destroyed and 0 returned.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Set after the header is read and before decompression starts, so libjpeg-turbo writes 4 bytes
  // per pixel, the same RGBA layout as the other decoders.
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 4;
  rgba.resize(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Decodes one scanline at a time straight into its place in the output; for example, a width
    // of 1000 gives a row stride of 4000 bytes.
    JSAMPROW row = rgba.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  const std::size_t pixels = static_cast<std::size_t>(cinfo.output_width) * cinfo.output_height;
  jpeg_destroy_decompress(&cinfo);
  return pixels;
}

std::size_t libpng_decode(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // libpng's simplified API: begin_read parses the header from memory, and setting format
  // afterwards makes finish_read convert to RGBA. PNG_IMAGE_SIZE is the buffer size for that
  // format, and a row stride of 0 means packed rows.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return 0;
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return 0;
  }
  return static_cast<std::size_t>(image.width) * image.height;
}

std::size_t stb_decode(std::span<const std::uint8_t> bytes, int components) {
  int w = 0, h = 0, n = 0;
  // components 0 keeps the file's own channel count and 4 forces RGBA. Only the count is wanted,
  // so the pixels are freed at once.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, components);
  if (pixels == nullptr) return 0;
  stbi_image_free(pixels);
  return static_cast<std::size_t>(w) * h;
}

std::size_t stb_decode_gif(std::span<const std::uint8_t> bytes) {
  int* delays = nullptr;
  int w = 0, h = 0, frames = 0, n = 0;
  // stb decodes every frame into one block and returns per-frame delays, so the count is
  // w*h*frames.
  stbi_uc* pixels = stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays, &w, &h,
                                              &frames, &n, 4);
  if (pixels == nullptr) return 0;
  stbi_image_free(pixels);
  stbi_image_free(delays);
  return static_cast<std::size_t>(w) * h * frames;
}

namespace {

struct GifSource {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

// Read callback for giflib: copies up to len bytes from the span, fewer at its end, and advances
// the cursor.
int gif_read(GifFileType* gif, GifByteType* out, int len) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), src->bytes.size() - src->pos);
  std::memcpy(out, src->bytes.data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

}  // namespace

std::size_t giflib_decode(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& screen) {
  GifSource src{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, gif_read, &error);
  if (gif == nullptr) return 0;
  // DGifSlurp reads all frames and their extensions into SavedImages before any drawing starts.
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return 0;
  }
  const int sw = gif->SWidth, sh = gif->SHeight;
  // The screen is the logical screen size and starts as zeros, that is, transparent black.
  screen.assign(static_cast<std::size_t>(sw) * sh * 4, 0);
  std::vector<std::uint8_t> saved;
  std::size_t pixels = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& frame = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    // No index is transparent unless the frame's control block names one.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    // A frame's local colour map takes precedence over the global one. A frame with neither is
    // skipped, drawing nothing and adding no pixels.
    const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (map == nullptr) continue;
    const int fl = frame.ImageDesc.Left, ft = frame.ImageDesc.Top;
    const int fw = frame.ImageDesc.Width, fh = frame.ImageDesc.Height;
    // The screen is copied before drawing so it can be restored after this frame.
    if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = screen;
    for (int y = 0; y < fh; ++y) {
      const int sy = ft + y;
      // Frame pixels that fall outside the logical screen are clipped.
      if (sy < 0 || sy >= sh) continue;
      for (int x = 0; x < fw; ++x) {
        const int sx = fl + x;
        if (sx < 0 || sx >= sw) continue;
        const int index = frame.RasterBits[static_cast<std::size_t>(y) * fw + x];
        // The transparent index, and indices past the map's colour count, leave the screen pixel
        // as it was.
        if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
        std::uint8_t* p = &screen[(static_cast<std::size_t>(sy) * sw + sx) * 4];
        p[0] = map->Colors[index].Red;
        p[1] = map->Colors[index].Green;
        p[2] = map->Colors[index].Blue;
        p[3] = 255;
      }
    }
    // Counts the whole logical screen per frame, not the frame's rectangle, to match the other GIF
    // decoders.
    pixels += static_cast<std::size_t>(sw) * sh;
    // Background disposal clears the frame's clipped rectangle back to zeros; previous disposal
    // swaps the saved copy back in.
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = std::max(ft, 0); y < std::min(ft + fh, sh); ++y)
        std::memset(&screen[(static_cast<std::size_t>(y) * sw + std::max(fl, 0)) * 4], 0,
                    static_cast<std::size_t>(std::max(0, std::min(fl + fw, sw) - std::max(fl, 0))) * 4);
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !saved.empty()) {
      screen.swap(saved);
    }
  }
  DGifCloseFile(gif, &error);
  return pixels;
}

namespace {

// Keeps the compiler from leaving out the writes of a picture nobody reads.
void benchmark_keep(void* p) { asm volatile("" : : "g"(p) : "memory"); }

// Little-endian reads of 16 and 32 bits.
unsigned le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::size_t plain_pcx8_decode(std::span<const std::uint8_t> bytes) {
  // Needs a 128-byte header plus the 0x0C marker and the 768-byte palette. Byte 0 must be the PCX
  // id 0x0A and byte 3 must give 8 bits per pixel. Width and height are max minus min plus 1, and
  // the bytes per line at offset 66 may exceed the width as padding.
  if (bytes.size() < 128 + 769 || bytes[0] != 0x0A || bytes[3] != 8) return 0;
  const std::size_t width = le16(&bytes[8]) - le16(&bytes[4]) + 1;
  const std::size_t height = le16(&bytes[10]) - le16(&bytes[6]) + 1;
  const std::size_t per_line = le16(&bytes[66]);
  if (per_line < width) return 0;
  // The 256-colour palette is the last 768 bytes of the file, preceded by 0x0C.
  const std::uint8_t* palette = bytes.data() + bytes.size() - 768;
  if (palette[-1] != 0x0C) return 0;
  const std::uint8_t* p = bytes.data() + 128;
  const std::uint8_t* end = palette - 1;
  std::vector<std::uint8_t> rgba(width * height * 4);
  std::vector<std::uint8_t> row(per_line);
  for (std::size_t y = 0; y < height; ++y) {
    // A byte with both top bits set is a run: its low six bits are the count and the next byte is
    // the value, so 0xC5 0x10 writes five 0x10s. Any other byte is a single literal. A run is cut
    // at the end of the line.
    for (std::size_t x = 0; x < per_line;) {
      // Reaching the palette marker before the image is complete fails the decode.
      if (p >= end) return 0;
      std::uint8_t value = *p++;
      std::size_t count = 1;
      if ((value & 0xC0) == 0xC0) {
        count = value & 0x3F;
        if (p >= end) return 0;
        value = *p++;
      }
      for (; count > 0 && x < per_line; --count) row[x++] = value;
    }
    // Only the first width bytes of each decoded line become pixels; the padding is dropped.
    std::uint8_t* out = &rgba[y * width * 4];
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* colour = palette + row[x] * 3;
      out[4 * x] = colour[0];
      out[4 * x + 1] = colour[1];
      out[4 * x + 2] = colour[2];
      out[4 * x + 3] = 255;
    }
  }
  benchmark_keep(rgba.data());
  return width * height;
}

std::size_t plain_ico32_decode(std::span<const std::uint8_t> bytes) {
  // The type at offset 2 must be 1 and the count at offset 4 at least 1. Only the first entry is
  // used, and its image offset sits at bytes 18..21.
  if (bytes.size() < 6 + 16 || le16(&bytes[2]) != 1 || le16(&bytes[4]) < 1) return 0;
  const std::size_t offset = le32(&bytes[18]);
  if (offset + 40 > bytes.size()) return 0;
  const std::uint8_t* header = &bytes[offset];
  const std::size_t width = le32(header + 4);
  // The bitmap header's height counts the colour rows plus the mask rows, hence the halving; for
  // example, 512 gives 256.
  const std::size_t height = le32(header + 8) / 2;
  if (le16(header + 14) != 32 || width == 0 || height == 0 || width > 256 || height > 256) return 0;
  // Mask rows hold 1 bit per pixel, padded to 4 bytes: 32 bytes for width 256 and 4 for width 32.
  const std::size_t mask_stride = (width + 31) / 32 * 4;
  // Pixels begin right after the header, whose size is its own first field.
  const std::uint8_t* pixels = header + le32(header);
  const std::uint8_t* mask = pixels + width * height * 4;
  if (mask + mask_stride * height > bytes.data() + bytes.size()) return 0;
  std::vector<std::uint8_t> rgba(width * height * 4);
  bool any_alpha = false;
  for (std::size_t y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so output row y reads stored row height-1-y, and each BGRA pixel
    // becomes RGBA.
    const std::uint8_t* in = pixels + (height - 1 - y) * width * 4;
    std::uint8_t* out = &rgba[y * width * 4];
    for (std::size_t x = 0; x < width; ++x) {
      out[4 * x] = in[4 * x + 2];
      out[4 * x + 1] = in[4 * x + 1];
      out[4 * x + 2] = in[4 * x];
      out[4 * x + 3] = in[4 * x + 3];
      any_alpha = any_alpha || in[4 * x + 3] != 0;
    }
  }
  // When every alpha byte is zero, alpha comes from the mask instead, read most significant bit
  // first: a set bit gives 0 and a clear bit gives 255.
  if (!any_alpha) {
    for (std::size_t y = 0; y < height; ++y) {
      const std::uint8_t* bits = mask + (height - 1 - y) * mask_stride;
      for (std::size_t x = 0; x < width; ++x)
        rgba[(y * width + x) * 4 + 3] = (bits[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    }
  }
  benchmark_keep(rgba.data());
  return width * height;
}

}  // namespace miaohui::bench
