// miaohui-service-bench: what one picture of each kind costs the service against the encoder
// alone on the same pixels, and the PNG writer's zlib levels. Prints Markdown tables.
//   miaohui-service-bench pictures [N [KIND]]  N pictures a kind (default 40), a new name each
//   miaohui-service-bench png-levels [N] the award's pixels at each level, N times a level
//   miaohui-service-bench still-layers   the still layers kept after every kind and option
#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "encoders.h"
#include "gif_writer.h"
#include "pictures.h"
#include "request/request_url.h"
#include "service_request.h"

namespace {

using namespace miaohui;

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::vector<QImage> decode_frames(const std::vector<std::uint8_t>& bytes, QImage::Format format) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  std::vector<QImage> frames;
  while (reader.canRead()) {
    const QImage frame = reader.read();
    if (frame.isNull()) break;
    frames.push_back(frame.convertToFormat(format));
  }
  return frames;
}

ServiceRequest request_for(const PictureKind& kind, int i) {
  // Names as bench/service_mix.lua makes them for wrk: "用户", the run, the thread, the count.
  const std::string url = build_request_url(kind, "用户1797086406-1-" + std::to_string(i), 1 + i % 3);
  return *read_request_target(url.substr(url.find('/', 7)));
}

void pictures(int n, std::string_view only) {
  std::printf("| kind | format | bytes | CPU per picture | encoder alone | ratio |\n|---|---|---|---|---|---|\n");
  for (const PictureKind& kind : picture_kinds()) {
    if (!only.empty() && kind.caption != only) continue;
    for (int i = 0; i < 3; ++i) make_picture(request_for(kind, i));  // draws the still layers
    double start = cpu_ms();
    Picture last;
    std::size_t bytes = 0;
    for (int i = 1; i <= n; ++i) {
      last = make_picture(request_for(kind, i));
      bytes += last.bytes.size();
    }
    const double per_picture = (cpu_ms() - start) / n;

    double encoder = 0;
    if (last.content_type == "image/jpeg") {
      // The whole picture in one pass with tables made beforehand and a restart marker every
      // row of MCUs, as the service's answer is coded.
      const QImage image = decode_frames(last.bytes, QImage::Format_RGB32).front();
      const std::optional<JpegHuffman> tables = jpeg_huffman_for(image, 85);
      start = cpu_ms();
      for (int i = 0; i < n; ++i) encode_jpeg(image, 85, tables ? &*tables : nullptr, true);
      encoder = (cpu_ms() - start) / n;
    } else if (last.content_type == "image/png") {
      const QImage image = decode_frames(last.bytes, QImage::Format_ARGB32_Premultiplied).front();
      start = cpu_ms();
      for (int i = 0; i < n; ++i) encode_png(image, png_level, png_filters);
      encoder = (cpu_ms() - start) / n;
    } else {
      const std::vector<QImage> frames = decode_frames(last.bytes, QImage::Format_RGB32);
      const GifPalette palette = make_gif_palette(frames);
      start = cpu_ms();
      for (int i = 0; i < n; ++i) encode_gif(frames, palette, 12);
      encoder = (cpu_ms() - start) / n;
    }
    std::printf("| %.*s | %s | %zu | %.2f ms | %.2f ms | %.2f |\n", static_cast<int>(kind.caption.size()),
                kind.caption.data(), last.content_type.c_str() + 6, bytes / static_cast<std::size_t>(n), per_picture,
                encoder, per_picture / encoder);
  }
  const StillLayers kept = kept_still_layers();
  std::printf("\nstill layers kept: %zu, %.1f MiB\n", kept.count, static_cast<double>(kept.bytes) / (1 << 20));
}

// Every kind with every option number that keeps a still layer of its own (0 to 9), and a few
// that keep none: how many layers are kept and what their pixels and codes take.
void still_layers() {
  for (const PictureKind& kind : picture_kinds()) {
    for (const char* option : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "x"}) {
      ServiceRequest request = request_for(kind, 0);
      if (kind.has_option_list()) request.option = option;
      make_picture(request);
    }
  }
  const StillLayers kept = kept_still_layers();
  std::printf("still layers kept after every kind and option: %zu, %.1f MiB\n", kept.count,
              static_cast<double>(kept.bytes) / (1 << 20));
}

void png_levels(int n) {
  const PictureKind& award = *find_picture_kind("按钮14");
  const Picture picture = make_picture(request_for(award, 0));
  const QImage image = decode_frames(picture.bytes, QImage::Format_ARGB32_Premultiplied).front();
  std::printf("| row filters | zlib level | bytes | ms a picture |\n|---|---|---|---|\n");
  const struct {
    const char* name;
    int filters;
  } filter_sets[] = {{"all (adaptive)", png_filters_all}, {"none", png_filter_none}, {"sub", png_filter_sub},
                     {"up", png_filter_up}, {"paeth", png_filter_paeth}};
  for (const auto& set : filter_sets) {
    for (int level = 1; level <= 9; ++level) {
      const double start = cpu_ms();
      std::size_t size = 0;
      for (int i = 0; i < n; ++i) size = encode_png(image, level, set.filters).size();
      std::printf("| %s | %d | %zu | %.2f |\n", set.name, level, size, (cpu_ms() - start) / n);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const std::string_view mode = argc > 1 ? argv[1] : "pictures";
  const int n = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
  if (mode == "pictures") {
    pictures(n, argc > 3 ? argv[3] : "");
  } else if (mode == "still-layers") {
    still_layers();
  } else if (mode == "png-levels") {
    png_levels(n);
  } else {
    std::fputs("usage: miaohui-service-bench pictures [N [KIND]] | png-levels [N] | still-layers\n", stderr);
    return 2;
  }
  return 0;
}
