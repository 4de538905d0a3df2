#include "win32/transparent_label.h"

#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "win32/accessible_name.h"
#include "win32/gdi_handles.h"

namespace miaohui::win32 {

namespace {

constexpr wchar_t class_name[] = L"MiaohuiLabel";

// How far a left-aligned text that starts with blanks moves right, in dc with the label's font
// selected. The designs count a blank as half a Chinese character wide, as the face a Chinese
// Windows picks for the labels (SimSun) draws it, and place text behind blanks accordingly. On a
// Windows of another language the face is another one, whose blanks are narrower (the Chinese
// characters come through font linking), and a text placed partly left of its label would lose
// its first character: the text moves right until its blanks take their designed room. Where
// they take it already, as on a Chinese Windows, nothing moves.
int leading_blank_shift(HDC dc, const LabelSpec& spec) {
  std::size_t blanks = 0;
  while (blanks < spec.text.size() && spec.text[blanks] == L' ') ++blanks;
  if (blanks == 0 || (spec.flags & (DT_CENTER | DT_RIGHT)) != 0) return 0;
  TEXTMETRICW metrics{};
  SIZE drawn{};
  if (!GetTextMetricsW(dc, &metrics) || !GetTextExtentPoint32W(dc, spec.text.c_str(), static_cast<int>(blanks), &drawn)) {
    return 0;
  }
  const int designed = static_cast<int>(blanks) * (metrics.tmHeight - metrics.tmInternalLeading) / 2;
  return std::max(0, designed - static_cast<int>(drawn.cx));
}

// The rectangle the text covers when drawn into a box of width x height at 0, 0.
RECT text_extent(const LabelSpec& spec, HDC dc, int width, int height) {
  RECT calc{0, 0, width, height};
  if (spec.text.empty()) return RECT{0, 0, 0, 0};
  SavedDc saved(dc);
  SelectObject(dc, spec.font ? spec.font : GetStockObject(DEFAULT_GUI_FONT));
  DrawTextW(dc, spec.text.c_str(), static_cast<int>(spec.text.size()), &calc, spec.flags | DT_CALCRECT);
  const int tw = calc.right - calc.left, th = calc.bottom - calc.top;
  int x = leading_blank_shift(dc, spec), y = 0;
  if (spec.flags & DT_CENTER) x = (width - tw) / 2;
  if (spec.flags & DT_RIGHT) x = width - tw;
  if ((spec.flags & DT_SINGLELINE) && (spec.flags & DT_VCENTER)) y = (height - th) / 2;
  if ((spec.flags & DT_SINGLELINE) && (spec.flags & DT_BOTTOM)) y = height - th;
  return RECT{x, y, x + tw, y + th};
}

RECT rect_in_parent(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// What lies behind the label: the parent's background, then each sibling below it that
// overlaps, bottom first, each drawn by WM_PRINT into its own place.
void paint_behind(HWND window, HDC dc) {
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));

  const RECT mine = rect_in_parent(window);
  std::vector<HWND> below;
  for (HWND sibling = GetWindow(window, GW_HWNDNEXT); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (!IsWindowVisible(sibling)) continue;
    RECT theirs = rect_in_parent(sibling), overlap{};
    if (IntersectRect(&overlap, &mine, &theirs)) below.push_back(sibling);
  }
  for (auto it = below.rbegin(); it != below.rend(); ++it) {
    const RECT theirs = rect_in_parent(*it);
    SavedDc saved(dc);
    const int dx = theirs.left - mine.left, dy = theirs.top - mine.top;
    IntersectClipRect(dc, dx, dy, dx + (theirs.right - theirs.left), dy + (theirs.bottom - theirs.top));
    SetViewportOrgEx(dc, dx, dy, nullptr);
    SendMessageW(*it, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
  }
}

}  // namespace

RECT TransparentLabel::design_rect() const {
  return RECT{origin_.x, origin_.y, origin_.x + (spec_.place.right - spec_.place.left),
              origin_.y + (spec_.place.bottom - spec_.place.top)};
}

void TransparentLabel::draw_text(HDC dc) const {
  if (spec_.text.empty()) return;
  SavedDc saved(dc);
  SelectObject(dc, spec_.font ? spec_.font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, spec_.colour);
  RECT rect = design_rect();
  rect.left += leading_blank_shift(dc, spec_);
  DrawTextW(dc, spec_.text.c_str(), static_cast<int>(spec_.text.size()), &rect, spec_.flags);
}

void TransparentLabel::paint(HDC target) const {
  RECT client{};
  GetClientRect(handle(), &client);
  // Composed off screen, so that a frame of a GIF behind does not flicker through.
  UniqueMemoryDc memory(CreateCompatibleDC(target));
  UniqueBitmap bitmap(CreateCompatibleBitmap(target, std::max(1L, client.right), std::max(1L, client.bottom)));
  if (!memory || !bitmap) {
    paint_behind(handle(), target);
    draw_text(target);
    return;
  }
  {
    Selected selected(memory.get(), bitmap.get());
    paint_behind(handle(), memory.get());
    draw_text(memory.get());
    BitBlt(target, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
  }
}

LRESULT TransparentLabel::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // clicks reach what lies below
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope scope(handle());
      paint(scope.get());
      return 0;
    }
    case WM_PRINTCLIENT:
      // Drawn for a label above this one: the text alone, over what that label has painted.
      draw_text(reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_GETOBJECT:
      // Static text with the label's text for screen readers.
      if (const LRESULT answer = accessible_object(handle(), wparam, lparam, spec_.text, ROLE_SYSTEM_STATICTEXT)) {
        return answer;
      }
      return DefWindowProcW(handle(), message, wparam, lparam);
    default:
      return DefWindowProcW(handle(), message, wparam, lparam);
  }
}

bool TransparentLabel::register_class(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = class_name;
  return BaseWindow::register_class(wc);
}

RECT TransparentLabel::extent_of(HWND parent, const LabelSpec& spec) {
  const int width = spec.place.right - spec.place.left, height = spec.place.bottom - spec.place.top;
  RECT extent{0, 0, width, height};
  {
    WindowDc dc(parent);
    if (dc.get()) {
      const RECT text = text_extent(spec, dc.get(), width, height);
      UnionRect(&extent, &extent, &text);
    }
  }
  InflateRect(&extent, 2, 2);  // room for antialiased edges
  return extent;
}

void TransparentLabel::reshape(const LabelSpec& spec) {
  const RECT extent = extent_of(GetParent(handle()), spec);
  spec_ = spec;
  origin_ = POINT{-extent.left, -extent.top};
  SetWindowPos(handle(), nullptr, spec.place.left + extent.left, spec.place.top + extent.top, extent.right - extent.left,
               extent.bottom - extent.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(handle(), nullptr, FALSE);
}

HWND TransparentLabel::create(HWND parent, const LabelSpec& spec, int id) {
  const RECT extent = extent_of(parent, spec);
  std::unique_ptr<TransparentLabel> label(new TransparentLabel(spec, POINT{-extent.left, -extent.top}));
  Creation c;
  c.class_name = class_name;
  c.title = spec.text.c_str();
  c.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  c.left = spec.place.left + extent.left;
  c.top = spec.place.top + extent.top;
  c.width = extent.right - extent.left;
  c.height = extent.bottom - extent.top;
  c.parent = parent;
  c.id = id;
  return create_owned(std::move(label), c);
}

void invalidate_labels_over(HWND sibling) {
  if (sibling == nullptr) return;
  const RECT theirs = rect_in_parent(sibling);
  for (HWND above = GetWindow(sibling, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
    if (!TransparentLabel::is_of_class(above)) continue;
    RECT mine = rect_in_parent(above), overlap{};
    if (!IntersectRect(&overlap, &mine, &theirs)) continue;
    OffsetRect(&overlap, -mine.left, -mine.top);
    InvalidateRect(above, &overlap, FALSE);
  }
}

}  // namespace miaohui::win32
