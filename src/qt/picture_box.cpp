#include "qt/picture_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <atomic>

#include "qt/display_image.h"

namespace miaohui::qt {

namespace {

// Border styles 0-5 as Qt frames: none, sunken client edge (2 px), raised dialog frame
// (2 px), shallow sunken static edge (1 px), client edge with dialog frame (4 px), single line.
void apply_border(QFrame& frame, int style) {
  switch (style) {
    case 1:
      frame.setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
      break;
    case 2:
      frame.setFrameStyle(QFrame::WinPanel | QFrame::Raised);
      break;
    case 3:
      frame.setFrameStyle(QFrame::Panel | QFrame::Sunken);
      frame.setLineWidth(1);
      break;
    case 4:
      frame.setFrameStyle(QFrame::Box | QFrame::Raised);
      frame.setLineWidth(1);
      frame.setMidLineWidth(2);
      break;
    case 5:
      frame.setFrameStyle(QFrame::Box | QFrame::Plain);
      frame.setLineWidth(1);
      break;
    default:
      frame.setFrameStyle(QFrame::NoFrame);
      break;
  }
}

QRect qt_rect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

}  // namespace

struct PictureBox::State {
  // Set by the playback thread when it has posted a repaint the UI thread has not run yet,
  // so that a busy UI thread does not collect one queued call per frame. Declared before
  // box, whose playback thread uses it until the box has stopped it.
  std::atomic<bool> repaint_posted{false};
  PictureBoxState box;

  State(const PictureBoxSettings& settings, std::function<void()> frame_ready)
      : box(settings, button_face_rgb(), std::move(frame_ready)) {}
};

PictureBox::PictureBox(const PictureBoxSettings& settings, QWidget* parent) : QFrame(parent) {
  auto frame_ready = [this] {
    if (state_->repaint_posted.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
          state_->repaint_posted = false;
          update();
        },
        Qt::QueuedConnection);
  };
  state_ = std::make_unique<State>(settings, std::move(frame_ready));
  apply_border(*this, settings.border_style);
  // Without a border the paint covers every pixel of the box, so nothing behind it need be
  // painted first (the window's background under a playing GIF, at each frame).
  setAttribute(Qt::WA_OpaquePaintEvent, frameWidth() == 0);
  if (!settings.initial.empty()) set_picture(settings.initial);
}

PictureBox::~PictureBox() { state_->box.stop_playback(); }

const Bytes& PictureBox::get_picture() const { return state_->box.bytes(); }

bool PictureBox::is_playing() const { return state_->box.is_playing(); }

void PictureBox::set_picture(Bytes bytes) {
  PictureBoxState& box = state_->box;
  box.set_picture(std::move(bytes), button_face_rgb());
  const Size fitted = box.fitted_size();
  if (!fitted.empty()) resize(QSize(fitted.width, fitted.height) + (size() - contentsRect().size()));
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  const PictureBoxState& box = state_->box;
  QPainter painter(this);
  const QRect client = contentsRect();
  const QRect placed = qt_rect(box.place({client.x(), client.y(), client.width(), client.height()}));
  // A still picture is opaque (laid over the background when it was decoded): where it covers
  // the whole box, as a stretched one does, the background would only be painted over.
  const bool covered = !box.playback() && box.still() && placed.contains(client);
  if (!covered) painter.fillRect(client, QColor(box.background()));
  painter.setClipRect(client);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);

  if (PlaybackThread* playback = box.playback()) {
    // The first paint after the picture was written starts the animation and shows only
    // the background; the thread asks for the paints that show its frames.
    if (!playback->started()) {
      playback->start();
    } else {
      playback->draw([&](const Canvas* frame) {
        if (frame) painter.drawImage(placed, image_view(*frame));
      });
    }
  } else if (const Canvas* still = box.still()) {
    painter.drawImage(placed, image_view(*still));
  }

  painter.setClipping(false);
  drawFrame(&painter);
}

}  // namespace miaohui::qt
