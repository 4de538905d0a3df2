#pragma once

#include <QFrame>
#include <memory>

#include "common/bytes.h"
#include "picture/picture_box_state.h"

namespace miaohui::qt {

// The picture box widget: paints the core's picture-box state (picture/picture_box_state.h)
// by its display mode inside a Qt frame; an animated GIF plays on the state's thread, whose
// frames reach the widget as queued repaints.
class PictureBox : public QFrame {
  Q_OBJECT

 public:
  explicit PictureBox(const PictureBoxSettings& settings = {}, QWidget* parent = nullptr);
  ~PictureBox() override;

  // Replaces the picture. Stops a playing animation first, waiting for its thread.
  void set_picture(Bytes bytes);
  // Exactly the last bytes written, decodable or not.
  const Bytes& get_picture() const;

  bool is_playing() const;  // the playback thread is running

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct State;

  std::unique_ptr<State> state_;
};

}  // namespace miaohui::qt
