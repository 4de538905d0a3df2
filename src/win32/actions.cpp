#include "win32/actions.h"

#include <windows.h>

#include <string>

#include "app/action_table.h"
#include "net/http_download.h"
#include "request/generate.h"
#include "request/picture_kind.h"
#include "win32/app_window.h"
#include "win32/picture_box.h"
#include "winapi/text.h"
#include "win32/waiting.h"
#include "win32/win32_windows.h"

namespace miaohui::win32 {

namespace {

// The main window's controls as the generate action reads and writes them.
class MainWindowControls final : public PictureControls {
 public:
  MainWindowControls(AppWindow& window, std::string_view kind) : window_(window), kind_(kind) {}

  std::string name_text() override {
    HWND edit = window_.control(name_control);
    if (edit == nullptr) return {};
    const int length = GetWindowTextLengthW(edit);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return winapi::narrow(text);
  }
  int selected_index(std::string_view list) override {
    HWND combo = window_.control(list);
    return combo ? static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)) : -1;
  }
  Bytes download(const std::string& url) override {
    // Off the UI thread: the windows repaint and the GIF plays; a close request cancels the
    // download, and the window goes as soon as the action has returned.
    DownloadCancel cancel;
    Bytes body;
    run_waiting([&] { body = http_download(url, {}, &cancel); }, [&cancel] { cancel.raise(); });
    return body;
  }
  void set_picture(Bytes bytes) override {
    if (PictureBox* box = PictureBox::of(window_.control(picture_control))) {
      box->set_picture(std::move(bytes), winapi::widen(kind_));
    }
  }

 private:
  AppWindow& window_;
  std::string_view kind_;  // the caption of the kind whose picture is fetched
};

const Bytes& shown_picture(const AppWindow& window) {
  static const Bytes none;
  const PictureBox* box = PictureBox::of(window.control(picture_control));
  return box ? box->get_picture() : none;
}

}  // namespace

void bind_actions(AppWindow& window) {
  bind_clicks(window.id(), {[&window](std::string_view control, Action action) {
                              window.bind_click(control, [action](AppWindow& w) {
                                run_action(action, w.windows(), [&w]() -> const Bytes& { return shown_picture(w); });
                              });
                            },
                            [&window](std::string_view control, const PictureKind& kind) {
                              window.bind_click(control, [&kind](AppWindow& w) {
                                MainWindowControls controls(w, kind.caption);
                                generate_picture(kind, controls);
                              });
                            }});
}

}  // namespace miaohui::win32
