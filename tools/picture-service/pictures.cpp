#include "pictures.h"

#include <QPainter>

#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "encoders.h"
#include "gif_writer.h"
#include "ornaments.h"

namespace miaohui {

namespace {

// Each kind's design, keyed by the kind's caption.
constexpr Design designs[] = {
    {"金矿许可证", Format::jpeg, false},   {"法拉利订单", Format::jpeg, false},
    {"卡宴订单", Format::jpeg, false},     {"奔驰订单", Format::jpeg, false},
    {"美女表白", Format::gif, false},      {"帅哥表白", Format::gif, false},
    {"楼宇表白", Format::gif, false},      {"保时捷订单", Format::jpeg, false},
    {"投资移民生成", Format::jpeg, true},  {"飞机员驾驶证", Format::jpeg, false},
    {"房产证", Format::jpeg, true},        {"豪车提车生成", Format::jpeg, true},
    {"搞笑奖状生成", Format::png, false},  {"房产协议生成", Format::jpeg, false},
    {"挖掘机认购单", Format::jpeg, false},
};

constexpr int jpeg_quality = 85;
constexpr int gif_delay_cs = 12;

// The still layer of a kind (and option): its frames and, for a GIF, the palette made for them.
struct Still {
  std::vector<QImage> frames;
  std::vector<QRect> bands;         // a GIF's: where each frame's request layer draws
  std::optional<GifFrames> coded;   // a GIF's frames, coded but for their bands
  std::optional<JpegRows> coded_rows;  // a JPEG's coding, row of MCUs by row
  std::size_t bytes = 0;
};

int frame_count(Format format) { return format == Format::gif ? confession_frames : 1; }

QImage canvas(Format format, const PictureText& text) {
  switch (format) {
    case Format::jpeg: return document_canvas(text);
    case Format::png: return award_canvas();
    case Format::gif: return confession_canvas(text);
  }
  throw std::logic_error("unknown format");
}

void paint(QImage& image, Format format, const PictureText& text, int frame, Layer layer, const QRect& clip = {}) {
  QPainter p(&image);
  if (!clip.isNull()) p.setClipRect(clip);
  switch (format) {
    case Format::jpeg: draw_document(p, text, layer); break;
    case Format::png: draw_award(p, text, layer); break;
    case Format::gif: draw_confession(p, text, frame, layer); break;
  }
}

Still draw_still(Format format, const PictureText& text) {
  Still still;
  for (int i = 0; i < frame_count(format); ++i) {
    QImage image = canvas(format, text);
    paint(image, format, text, i, Layer::still);
    still.bytes += static_cast<std::size_t>(image.sizeInBytes());
    still.frames.push_back(std::move(image));
  }
  if (format == Format::gif) {
    // The palette comes from the frames with the sample texts on them, so that the colours
    // text is drawn in are among it.
    std::vector<QImage> frames = still.frames;
    std::vector<GifBand> bands;
    for (int i = 0; i < frame_count(format); ++i) {
      still.bands.push_back(confession_band(text, i));
      bands.push_back({still.bands.back().top(), still.bands.back().bottom() + 1});
      paint(frames[static_cast<std::size_t>(i)], format, text, i, Layer::request, still.bands.back());
    }
    still.coded.emplace(still.frames, make_gif_palette(frames), std::move(bands), gif_delay_cs);
    still.bytes += still.coded->kept_bytes();
  }
  if (format == Format::jpeg) {
    // Huffman tables made once for the layer with the sample texts on it serve every request
    // drawn on it: the name changes a small part of the picture, and coding then takes one
    // pass instead of two.
    // The layer itself is kept coded row by row with them: a request codes only the rows its
    // text changed.
    QImage sample = still.frames.front();
    paint(sample, format, text, 0, Layer::request);
    if (const std::optional<JpegHuffman> tables = jpeg_huffman_for(sample, jpeg_quality)) {
      still.coded_rows.emplace(still.frames.front(), jpeg_quality, *tables);
      if (!still.coded_rows->valid()) throw std::runtime_error("the still layer could not be encoded");
      still.bytes += still.coded_rows->kept_bytes();
    }
  }
  return still;
}

// Still layers are drawn on a thread of their own: Qt keeps its font engines and glyph caches
// per thread, and text drawn from a warm cache can differ in its last bits from a first
// drawing. A fresh thread draws a still layer the same in every process.
std::shared_ptr<const Still> draw_still_afresh(Format format, const PictureText& text) {
  std::shared_ptr<const Still> still;
  std::exception_ptr failure;
  std::thread([&] {
    try {
      still = std::make_shared<const Still>(draw_still(format, text));
    } catch (...) {
      failure = std::current_exception();
    }
  }).join();
  if (failure) std::rethrow_exception(failure);
  return still;
}

// The still layers kept: at most one per kind and option number, and only option numbers from 0
// to the longest list's length (9), so the keys are bounded by the table: 15 kinds, three of
// them with options that change the art.
class StillCache {
 public:
  using Shared = std::shared_future<std::shared_ptr<const Still>>;

  // The kept layer, drawn by the first request that needs it while the others wait for it.
  std::shared_ptr<const Still> get(const std::string& key, Format format, const PictureText& text) {
    std::promise<std::shared_ptr<const Still>> promise;
    Shared future;
    bool mine = false;
    {
      std::lock_guard lock(mutex_);
      if (auto it = kept_.find(key); it != kept_.end()) {
        future = it->second;
      } else {
        future = promise.get_future().share();
        kept_.emplace(key, future);
        mine = true;
      }
    }
    if (mine) {
      try {
        std::shared_ptr<const Still> still = draw_still_afresh(format, text);
        {
          std::lock_guard lock(mutex_);
          count_ += 1;
          bytes_ += still->bytes;
        }
        promise.set_value(std::move(still));
      } catch (...) {
        {
          std::lock_guard lock(mutex_);
          kept_.erase(key);  // the next request tries again
        }
        promise.set_exception(std::current_exception());
      }
    }
    return future.get();
  }

  StillLayers kept() {
    std::lock_guard lock(mutex_);
    return {count_, bytes_};
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Shared> kept_;
  std::size_t count_ = 0, bytes_ = 0;
};

StillCache& still_cache() {
  static StillCache cache;
  return cache;
}

// What a still layer is drawn from: the request's texts with its own name, and the words of its
// option unless the option changes the art, put aside for fixed samples, so that the layer is
// the same whichever request draws it. The key it is kept under; none when it is not kept (an
// option that changes the art and is no small option number).
struct StillText {
  PictureText text;
  std::optional<std::string> key;
};

StillText still_text(const ServiceRequest& request, const PictureText& text) {
  StillText still{text, std::string()};
  still.text.name = QStringLiteral("妙绘工坊 Ab");
  bool follows = false;
  for (std::string_view kind : text.kinds) {
    still.key->append(kind).push_back('\n');
    follows = follows || find_design(kind)->art_follows_option;
  }
  if (!follows) {
    for (OptionText& option : still.text.options) option.words = QStringLiteral("我爱你 Ab");
    still.text.option.clear();
    return still;
  }
  const std::string& option = request.option;
  if (option.size() != 1 || option[0] < '0' || option[0] > '9') {
    still.key.reset();
  } else {
    still.key->append(option);
  }
  return still;
}

std::string test_fault;  // set once at start, before any worker runs

}  // namespace

const Design* find_design(std::string_view kind) {
  for (const Design& design : designs) {
    if (design.kind == kind) return &design;
  }
  return nullptr;
}

void set_test_fault(std::string name) { test_fault = std::move(name); }

PictureText picture_text(const ServiceRequest& request) {
  PictureText text;
  for (const PictureKind* kind : request.kinds) {
    text.kinds.push_back(kind->caption);
    if (!text.title.isEmpty()) text.title += QStringLiteral(" · ");
    text.title += QString::fromUtf8(kind->caption.data(), static_cast<qsizetype>(kind->caption.size()));
    if (const OptionList* list = find_option_list(kind->option_list)) {
      QString label = QString::fromUtf8(list->label.data(), static_cast<qsizetype>(list->label.size()));
      if (label.endsWith(QChar(0xFF1A))) label.chop(1);  // the full-width colon
      text.options.push_back({kind->caption, label, QString::fromStdString(describe_option(*list, request.option))});
    }
  }
  text.name = drawable_name(QString::fromStdString(request.name));
  text.look = request.kinds.back()->caption;
  text.option = request.option;
  text.option_is_number = request.option.size() == 1 && request.option[0] >= '0' && request.option[0] <= '9';
  return text;
}

Picture make_picture(const ServiceRequest& request) {
  const PictureText text = picture_text(request);
  for (std::string_view kind : text.kinds) {
    if (!find_design(kind)) throw std::logic_error("no design for the kind " + std::string(kind));
  }
  const Format format = find_design(text.look)->format;

  const StillText s = still_text(request, text);
  const std::shared_ptr<const Still> still =
      s.key ? still_cache().get(*s.key, format, s.text) : draw_still_afresh(format, s.text);
  std::vector<QImage> frames = still->frames;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    paint(frames[i], format, text, static_cast<int>(i), Layer::request, still->bands.empty() ? QRect() : still->bands[i]);
  }
  if (!test_fault.empty()) {
    const std::string name = text.name.toStdString();
    if (name == test_fault) throw std::runtime_error("a fault made for tests");
    if (name == test_fault + "-memory") throw std::bad_alloc();
  }

  Picture picture;
  switch (format) {
    case Format::jpeg:
      picture = {still->coded_rows ? still->coded_rows->encode(frames.front()) : encode_jpeg(frames.front(), jpeg_quality),
                 "image/jpeg"};
      break;
    case Format::png: picture = {encode_png(frames.front(), png_level, png_filters), "image/png"}; break;
    case Format::gif: picture = {still->coded->encode(frames), "image/gif"}; break;
  }
  if (picture.bytes.empty()) throw std::runtime_error("the picture could not be encoded");
  return picture;
}

StillLayers kept_still_layers() { return still_cache().kept(); }

}  // namespace miaohui
