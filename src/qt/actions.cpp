#include "qt/actions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "app/action_table.h"
#include "qt/app_window.h"
#include "qt/qt_windows.h"
#include "net/http_download.h"
#include "qt/picture_box.h"
#include "qt/waiting.h"
#include "request/generate.h"
#include "request/picture_kind.h"

namespace miaohui::qt {

namespace {

// The main window's controls as the generate action reads and writes them.
class MainWindowControls final : public PictureControls {
 public:
  explicit MainWindowControls(AppWindow& window) : window_(window) {}

  std::string name_text() override {
    const auto* edit = window_.control<QLineEdit>(name_control);
    return edit ? edit->text().toStdString() : std::string();
  }
  int selected_index(std::string_view list) override {
    const auto* combo = window_.control<QComboBox>(list);
    return combo ? combo->currentIndex() : -1;
  }
  Bytes download(const std::string& url) override {
    // Off the UI thread; windows repaint and user input waits until the action returns. A
    // close request meanwhile cancels the download, which then ends with the bytes so far.
    DownloadCancel cancel;
    return run_waiting_for([&url, &cancel] { return http_download(url, {}, &cancel); },
                           [&cancel] { cancel.raise(); });
  }
  void set_picture(Bytes bytes) override {
    if (auto* box = window_.control<PictureBox>(picture_control)) box->set_picture(std::move(bytes));
  }

 private:
  AppWindow& window_;
};

const Bytes& shown_picture(const AppWindow& window) {
  static const Bytes none;
  const auto* box = window.control<PictureBox>(picture_control);
  return box ? box->get_picture() : none;
}

// Runs one action to its end, then carries out the close requests it held back. A window
// whose close was requested starts no new action.
void bind_click(AppWindow& window, std::string_view control, std::function<void(AppWindow&)> action) {
  auto* button = window.control<QPushButton>(control);
  if (button == nullptr) return;
  QObject::connect(button, &QPushButton::clicked, &window, [&window, action = std::move(action)] {
    if (window.table().closing(window)) return;
    action(window);
    window.table().carry_out_held();
  });
}

}  // namespace

void bind_actions(AppWindow& window) {
  bind_clicks(window.id(), {[&window](std::string_view control, Action action) {
                              bind_click(window, control, [action](AppWindow& w) {
                                run_action(action, w.table(), [&w]() -> const Bytes& { return shown_picture(w); });
                              });
                            },
                            [&window](std::string_view control, const PictureKind& kind) {
                              bind_click(window, control, [&kind](AppWindow& w) {
                                MainWindowControls controls(w);
                                generate_picture(kind, controls);
                              });
                            }});
}

}  // namespace miaohui::qt
