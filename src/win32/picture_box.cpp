#include "win32/picture_box.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "picture/decode.h"
#include "win32/gdi_picture.h"
#include "win32/label.h"

namespace miaohui::win32 {

namespace {

constexpr wchar_t class_name[] = L"MiaohuiPictureBox";

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds wait_step{10};
constexpr int zero_delay_ms = 50;  // a frame without delay still waits, never spins

DWORD border_ex_style(int style) {
  switch (style) {
    case 1: return WS_EX_CLIENTEDGE;
    case 2: return WS_EX_DLGMODALFRAME;
    case 3: return WS_EX_STATICEDGE;
    case 4: return WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME;
    default: return 0;
  }
}

void fill(HDC dc, const RECT& area, COLORREF colour) {
  const COLORREF old = SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

// Fills client with the background except where placed will be drawn over.
void fill_around(HDC dc, const RECT& client, const RECT& placed, COLORREF colour) {
  SavedDc saved(dc);
  if (placed.right > placed.left && placed.bottom > placed.top) {
    ExcludeClipRect(dc, placed.left, placed.top, placed.right, placed.bottom);
  }
  fill(dc, client, colour);
}

}  // namespace

struct PictureBox::Still {
  GdiPicture picture;
};

// The playback thread: steps the shared model, blends the composed picture over the
// background into a DIB and draws it into the box, all under the playback lock.
class PictureBox::Playback {
 public:
  Playback(HWND box, std::unique_ptr<GifPlayback> gif, COLORREF background, int display_mode)
      : box_(box), gif_(std::move(gif)), background_(background), display_mode_(display_mode) {
    if (gif_) composed_ = GdiPicture(gif_->width(), gif_->height(), background_);
  }
  ~Playback() { stop(); }
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  bool ok() const { return !composed_.empty(); }
  int width() const { return composed_.width(); }
  int height() const { return composed_.height(); }
  bool started() const { return started_; }
  bool running() const { return running_; }

  void start() {
    if (started_ || !ok()) return;
    started_ = true;
    running_ = true;
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      running_ = false;  // no thread to be had: the box keeps its background
    }
  }

  // Asks the thread to stop and waits until it has.
  void stop() {
    stop_requested_ = true;
    if (thread_.joinable()) thread_.join();
    running_ = false;
  }

  // The composed picture into placed, under the playback lock; the background before the
  // first frame.
  void draw(HDC dc, const RECT& placed) {
    std::lock_guard guard(lock_);
    if (has_frame_) {
      composed_.stretch_to(dc, placed);
    } else {
      fill(dc, placed, background_);
    }
  }

 private:
  void step(int& delay_ms) {
    std::lock_guard guard(lock_);
    delay_ms = gif_->step();
    composed_.blend_from(gif_->composed(), background_);
    has_frame_ = true;
    WindowDc dc(box_);
    if (dc.get() == nullptr) return;
    RECT client{};
    GetClientRect(box_, &client);
    composed_.stretch_to(dc.get(), place_picture(display_mode_, client, width(), height()));
  }

  bool wait_until(Clock::time_point until) const {
    while (!stop_requested_) {
      const auto now = Clock::now();
      if (now >= until) return true;
      std::this_thread::sleep_for(std::min<Clock::duration>(wait_step, until - now));
    }
    return false;
  }

  void run() {
    try {
      while (!stop_requested_) {
        const auto began = Clock::now();
        int delay_ms = 0;
        step(delay_ms);
        // Labels lying over the box show the new frame through their text.
        invalidate_labels_over(box_);
        if (delay_ms <= 0) delay_ms = zero_delay_ms;
        if (!wait_until(began + std::chrono::milliseconds(delay_ms))) break;
      }
    } catch (...) {
      // A step that cannot get its memory ends the animation; the last frame stays.
    }
    running_ = false;
  }

  HWND box_;
  std::unique_ptr<GifPlayback> gif_;
  COLORREF background_;
  int display_mode_;

  std::mutex lock_;  // the playback lock: guards gif_, composed_, has_frame_
  GdiPicture composed_;
  bool has_frame_ = false;

  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> running_{false};
  bool started_ = false;  // UI thread only
  std::thread thread_;
};

bool PictureBox::register_class(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = class_name;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND PictureBox::create(HWND parent, const RECT& place, const PictureBoxSettings& settings, int id) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  if (settings.border_style == 5) style |= WS_BORDER;
  std::unique_ptr<PictureBox> box(new PictureBox(nullptr, settings));
  return CreateWindowExW(border_ex_style(settings.border_style), class_name, L"", style, place.left,
                                place.top, place.right - place.left, place.bottom - place.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), &box);
}

PictureBox* PictureBox::of(HWND window) {
  if (window == nullptr || GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(window_proc)) {
    return nullptr;
  }
  return reinterpret_cast<PictureBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

PictureBox::PictureBox(HWND window, const PictureBoxSettings& settings)
    : window_(window), settings_(settings), background_(paint_colour(settings.background)) {}

PictureBox::~PictureBox() { playback_.reset(); }

bool PictureBox::is_playing() const { return playback_ && playback_->running(); }

void PictureBox::set_picture(Bytes bytes) {
  bytes_ = std::move(bytes);
  playback_.reset();  // stops and joins the thread
  still_.reset();
  background_ = paint_colour(settings_.background);

  int width = 0, height = 0;
  if (!bytes_.empty()) {
    try {
      DecodedPicture decoded = decode_picture(bytes_, settings_.animate);
      if (decoded.playback) {
        auto playback = std::make_unique<Playback>(window_, std::move(decoded.playback), background_,
                                                   settings_.display_mode);
        if (playback->ok()) {
          width = playback->width();
          height = playback->height();
          playback_ = std::move(playback);
        }
      } else {
        auto still = std::make_unique<Still>(Still{make_gdi_picture(decoded.still, background_)});
        if (!still->picture.empty()) {
          width = still->picture.width();
          height = still->picture.height();
          still_ = std::move(still);
        }
      }
    } catch (const std::bad_alloc&) {
      playback_.reset();
      still_.reset();
      width = height = 0;
    }
  }

  if (settings_.display_mode == 3 && width > 0 && height > 0) {
    RECT outer{}, client{};
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    const int extra_w = (outer.right - outer.left) - client.right;
    const int extra_h = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window_, nullptr, 0, 0, width + extra_w, height + extra_h,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(window_, nullptr, FALSE);
  invalidate_labels_over(window_);
}

void PictureBox::paint(HDC dc, bool start_playback) {
  RECT client{};
  GetClientRect(window_, &client);
  if (playback_) {
    const RECT placed = place_picture(settings_.display_mode, client, playback_->width(), playback_->height());
    fill_around(dc, client, placed, background_);
    playback_->draw(dc, placed);
    // The first paint after the picture was written starts the animation.
    if (start_playback && !playback_->started()) playback_->start();
  } else if (still_) {
    const RECT placed = place_picture(settings_.display_mode, client, still_->picture.width(), still_->picture.height());
    fill_around(dc, client, placed, background_);
    still_->picture.stretch_to(dc, placed);
  } else {
    fill(dc, client, background_);
  }
}

LRESULT CALLBACK PictureBox::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // The window takes the box from its creator here and frees it at WM_NCDESTROY.
    auto* owner = static_cast<std::unique_ptr<PictureBox>*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    PictureBox* box = owner->release();
    box->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
    return DefWindowProcW(window, message, wparam, lparam);
  }
  PictureBox* box = reinterpret_cast<PictureBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (box == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PaintScope scope(window);
      box->paint(scope.get(), true);
      return 0;
    }
    case WM_PRINTCLIENT:
      box->paint(reinterpret_cast<HDC>(wparam), false);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_DESTROY:
      box->playback_.reset();  // stopped and joined while the window is still whole
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete box;  // stops playback first
      return DefWindowProcW(window, message, wparam, lparam);
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace miaohui::win32
