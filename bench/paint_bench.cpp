// paint/stretch/576x544: one paint of a decoded 1000 x 750 picture into the picture box, as the
// main window's box (display mode 1, smooth), rendered offscreen; paint/stretch/576x544/plain:
// the reference, one QPainter::drawImage of the same picture into the same rectangle.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "inputs.h"
#include "picture/canvas.h"
#include "picture/decode.h"
#include "qt/display_image.h"
#include "qt/picture_box.h"

namespace miaohui::bench {

using namespace qt;  // the Qt front end's picture box
namespace {

void paint_stretch(benchmark::State& state) {
  PictureBox box(PictureBoxSettings{});
  box.resize(576, 544);
  box.set_picture(make_jpeg(1000, 750, 85));
  QImage target(576, 544, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    box.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.SetItemsProcessed(state.iterations() * 576 * 544);
}

void paint_plain(benchmark::State& state) {
  const Bytes jpeg = make_jpeg(1000, 750, 85);
  const auto canvas = compose_still(decode_jpeg(jpeg), 0xFFF0F0F0, make_memory_canvas);
  const QImage picture = image_view(*canvas);
  QImage target(576, 544, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, 576, 544), picture);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.SetItemsProcessed(state.iterations() * 576 * 544);
}

// Qt spreads a smooth scaling over its thread pool: the CPU column counts every thread.
BENCHMARK(paint_stretch)->Name("paint/stretch/576x544")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(paint_plain)->Name("paint/stretch/576x544/plain")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace miaohui::bench
