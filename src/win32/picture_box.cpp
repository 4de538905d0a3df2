/*
 * Implements the picture-box window on GDI over a PictureBoxState, which holds the picture bytes,
 * the still picture or the animation playback, and the placement. create turns the settings into
 * window styles, builds the window through create_owned, and loads any initial picture.
 * set_picture updates the state, the accessible name and, when the state gives a fitted size, the
 * window size; it then repaints the box and the labels above it. WM_PAINT draws the still or
 * current frame over the background and starts the animation on the first paint. After that, the
 * state's callback draws each new frame through draw_frame.
 */
#include "win32/picture_box.h"

#include <oleacc.h>

#include <memory>
#include <string>

#include "win32/accessible_name.h"
#include "win32/display_image.h"
#include "win32/transparent_label.h"

namespace miaohui::win32 {

namespace {

constexpr wchar_t class_name[] = L"MiaohuiPictureBox";
constexpr wchar_t box_name[] = L"图片框";  // the accessible name

// Styles 1 to 4 become extended styles, 5 becomes the plain WS_BORDER added in create, and any
// other value gives no border.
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
  // ETO_OPAQUE with no text fills the area with the background colour, without making a brush.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

// Fills client with the background except where placed will be drawn over.
void fill_around(HDC dc, const RECT& client, const RECT& placed, COLORREF colour) {
  SavedDc saved(dc);
  if (placed.right > placed.left && placed.bottom > placed.top) {
    // With the picture's rectangle clipped out, those pixels are written only once, by the picture
    // itself.
    ExcludeClipRect(dc, placed.left, placed.top, placed.right, placed.bottom);
  }
  fill(dc, client, colour);
}

}  // namespace

bool PictureBox::register_class(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = class_name;
  return BaseWindow::register_class(wc);
}

HWND PictureBox::create(HWND parent, const RECT& place, const PictureBoxSettings& settings, int id) {
  Creation c;
  c.ex_style = border_ex_style(settings.border_style);
  c.class_name = class_name;
  c.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  if (settings.border_style == 5) c.style |= WS_BORDER;
  c.left = place.left;
  c.top = place.top;
  c.width = place.right - place.left;
  c.height = place.bottom - place.top;
  c.parent = parent;
  c.id = id;
  HWND window = create_owned(std::unique_ptr<PictureBox>(new PictureBox(settings)), c);
  // The initial picture is set only after the window exists, because set_picture resizes and
  // invalidates through handle().
  if (window != nullptr && !settings.initial.empty()) of(window)->set_picture(settings.initial);
  return window;
}

PictureBox::PictureBox(const PictureBoxSettings& settings)
    : state_(settings, button_face_rgb(), [this] { draw_frame(); }, GdiPicture::make), accessible_name_(box_name) {}

// Playback is stopped before the members go, so the callback cannot reach a box being destroyed.
PictureBox::~PictureBox() { state_.stop_playback(); }

// The GDI client rectangle is converted for the state, placed by it, and converted back.
RECT PictureBox::placed(const RECT& client) const { return gdi_rect(state_.place(core_rect(client))); }

void PictureBox::set_picture(Bytes bytes, std::wstring_view kind) {
  state_.set_picture(std::move(bytes), button_face_rgb());
  const bool shown = state_.still() != nullptr || state_.playback() != nullptr;
  // The kind is added after a full-width colon only while a still or an animation is shown;
  // otherwise the bare box name is used.
  std::wstring name = shown && !kind.empty() ? std::wstring(box_name) + L"\uFF1A" + std::wstring(kind) : box_name;
  if (name != accessible_name_) {
    accessible_name_ = std::move(name);
    // Screen readers are told only when the name actually changes.
    accessible_name_changed(handle());
  }
  const Size fitted = state_.fitted_size();
  if (!fitted.empty()) {
    RECT outer{}, client{};
    GetWindowRect(handle(), &outer);
    GetClientRect(handle(), &client);
    // The frame's share (outer minus client) is added so the client area gets the fitted size. For
    // example, a 2-pixel edge on a 100x80 fit gives a 104x84 window.
    const int extra_w = (outer.right - outer.left) - client.right;
    const int extra_h = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(handle(), nullptr, 0, 0, fitted.width + extra_w, fitted.height + extra_h,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(handle(), nullptr, FALSE);
  // Labels lying over the box must recompose to show the new picture behind their text.
  invalidate_labels_over(handle());
}

void PictureBox::paint(HDC dc, bool start_playback) {
  RECT client{};
  GetClientRect(handle(), &client);
  const COLORREF background = colorref(state_.background());
  // A playing or pending animation takes precedence over a still picture.
  if (PlaybackThread* playback = state_.playback()) {
    const RECT place = placed(client);
    fill_around(dc, client, place, background);
    playback->draw([&](const Canvas* frame) {
      if (frame) {
        GdiPicture::of(*frame).stretch_to(dc, place);
      } else {
        // Without a frame to show yet, the placed area gets the background.
        fill(dc, place, background);
      }
    });
    // The first paint after the picture was written starts the animation.
    if (start_playback && !playback->started()) playback->start();
  } else if (const Canvas* still = state_.still()) {
    const RECT place = placed(client);
    fill_around(dc, client, place, background);
    GdiPicture::of(*still).stretch_to(dc, place);
  } else {
    fill(dc, client, background);
  }
}

void PictureBox::draw_frame() {
  state_.playback()->draw([&](const Canvas* frame) {
    // With no frame, nothing is drawn here, and the next WM_PAINT covers the box.
    if (frame == nullptr) return;
    WindowDc dc(handle());
    if (dc.get() == nullptr) return;
    RECT client{};
    GetClientRect(handle(), &client);
    // The frame is drawn straight into a window DC instead of invalidating, so it appears without
    // waiting for WM_PAINT.
    GdiPicture::of(*frame).stretch_to(dc.get(), placed(client));
  });
  // Labels lying over the box show the new frame through their text.
  invalidate_labels_over(handle());
}

LRESULT PictureBox::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PaintScope scope(handle());
      paint(scope.get(), true);
      return 0;
    }
    case WM_PRINTCLIENT:
      // Printing for a label above must not start playback; only a real WM_PAINT does.
      paint(reinterpret_cast<HDC>(wparam), false);
      return 0;
    case WM_NCHITTEST:
      // Unlike the labels, the box keeps the clicks that land on it.
      return HTCLIENT;
    case WM_GETOBJECT:
      // A graphic for screen readers, named with the kind of the picture shown.
      if (const LRESULT answer = accessible_object(handle(), wparam, lparam, accessible_name_, ROLE_SYSTEM_GRAPHIC)) {
        return answer;
      }
      return DefWindowProcW(handle(), message, wparam, lparam);
    case WM_DESTROY:
      state_.stop_playback();  // stopped and joined while the window is still whole
      return 0;
    default:
      // The window owns the box: WM_NCDESTROY frees it, which stops playback first.
      return DefWindowProcW(handle(), message, wparam, lparam);
  }
}

}  // namespace miaohui::win32
