/*
 * Provides a label window class whose windows appear transparent. When painting, a label composes
 * off screen: the button-face background, then each visible sibling below it that it overlaps
 * (each printed in place), then its own text. It copies the result to the screen in one BitBlt.
 * create_label hands a heap Label record to CreateWindowExW as a unique_ptr; the window takes it
 * over at WM_NCCREATE and frees it at WM_NCDESTROY. The window is sized to the union of the design
 * rectangle and the measured text, plus a 2-pixel margin, so text that overflows its box still
 * shows. invalidate_labels_over lets a changing sibling repaint the labels above it.
 */
#include "win32/label.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "win32/gdi_handles.h"

namespace miaohui::win32 {

namespace {

constexpr wchar_t class_name[] = L"MiaohuiLabel";

struct Label {
  LabelSpec spec;
  POINT origin{};  // where the design's rectangle starts inside the label window
};

// Returns null before WM_NCCREATE stores the record and after WM_NCDESTROY clears it, so callers
// check it.
Label* label_of(HWND window) { return reinterpret_cast<Label*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// The design rectangle keeps its own size, shifted by origin into window coordinates. For example,
// place (10,20)-(110,40) with origin (2,2) gives (2,2)-(102,22).
RECT design_rect(const Label& label) {
  return RECT{label.origin.x, label.origin.y, label.origin.x + (label.spec.place.right - label.spec.place.left),
              label.origin.y + (label.spec.place.bottom - label.spec.place.top)};
}

void draw_text(const Label& label, HDC dc) {
  if (label.spec.text.empty()) return;
  SavedDc saved(dc);
  // Without a font of its own, the label uses the stock GUI font. SavedDc restores the DC's
  // previous selection and colours.
  SelectObject(dc, label.spec.font ? label.spec.font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, label.spec.colour);
  RECT rect = design_rect(label);
  DrawTextW(dc, label.spec.text.c_str(), static_cast<int>(label.spec.text.size()), &rect, label.spec.flags);
}

// The rectangle the text covers when drawn into a box of width x height at 0, 0.
RECT text_extent(const LabelSpec& spec, HDC dc, int width, int height) {
  RECT calc{0, 0, width, height};
  if (spec.text.empty()) return RECT{0, 0, 0, 0};
  SavedDc saved(dc);
  SelectObject(dc, spec.font ? spec.font : GetStockObject(DEFAULT_GUI_FONT));
  DrawTextW(dc, spec.text.c_str(), static_cast<int>(spec.text.size()), &calc, spec.flags | DT_CALCRECT);
  const int tw = calc.right - calc.left, th = calc.bottom - calc.top;
  int x = 0, y = 0;
  // DT_CALCRECT only measures at the top-left, so the alignment is applied by hand. For example,
  // width 100, text 40 wide and DT_CENTER give x=30, and text wider than the box gives a negative
  // x.
  if (spec.flags & DT_CENTER) x = (width - tw) / 2;
  if (spec.flags & DT_RIGHT) x = width - tw;
  // Vertical centring and bottom alignment count only for single-line text, as in DrawTextW
  // itself.
  if ((spec.flags & DT_SINGLELINE) && (spec.flags & DT_VCENTER)) y = (height - th) / 2;
  if ((spec.flags & DT_SINGLELINE) && (spec.flags & DT_BOTTOM)) y = height - th;
  return RECT{x, y, x + tw, y + th};
}

RECT rect_in_parent(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // Mapping two points turns the screen rectangle into the parent's client coordinates, where
  // siblings are compared.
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
  // GW_HWNDNEXT walks down the z-order, so the vector is filled from the top sibling down.
  for (HWND sibling = GetWindow(window, GW_HWNDNEXT); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (!IsWindowVisible(sibling)) continue;
    RECT theirs = rect_in_parent(sibling), overlap{};
    if (IntersectRect(&overlap, &mine, &theirs)) below.push_back(sibling);
  }
  // The walk is reversed so the lowest sibling is printed first and higher ones cover it.
  for (auto it = below.rbegin(); it != below.rend(); ++it) {
    const RECT theirs = rect_in_parent(*it);
    SavedDc saved(dc);
    const int dx = theirs.left - mine.left, dy = theirs.top - mine.top;
    // The clip keeps the sibling within its own rectangle, and the moved viewport lets it draw as
    // if at its own origin.
    IntersectClipRect(dc, dx, dy, dx + (theirs.right - theirs.left), dy + (theirs.bottom - theirs.top));
    SetViewportOrgEx(dc, dx, dy, nullptr);
    SendMessageW(*it, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
  }
}

void paint(HWND window, HDC target) {
  const Label* label = label_of(window);
  if (label == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  // Composed off screen, so that a frame of a GIF behind does not flicker through.
  UniqueMemoryDc memory(CreateCompatibleDC(target));
  // The bitmap is at least 1x1 so that a zero-sized client still gets one.
  UniqueBitmap bitmap(CreateCompatibleBitmap(target, std::max(1L, client.right), std::max(1L, client.bottom)));
  // If off-screen composition cannot be set up, the same steps draw straight into the paint DC.
  if (!memory || !bitmap) {
    paint_behind(window, target);
    draw_text(*label, target);
    return;
  }
  {
    // The inner scope deselects the bitmap before the bitmap and the memory DC are destroyed.
    Selected selected(memory.get(), bitmap.get());
    paint_behind(window, memory.get());
    draw_text(*label, memory.get());
    BitBlt(target, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
  }
}

LRESULT CALLBACK label_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      // The window takes the label from its creator here and frees it at WM_NCDESTROY.
      auto* owner = static_cast<std::unique_ptr<Label>*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      // The record leaves the creator's unique_ptr only here, so if creation fails before this
      // message, the creator's pointer still frees it.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner->release()));
      return DefWindowProcW(window, message, wparam, lparam);
    }
    case WM_NCDESTROY:
      delete label_of(window);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // clicks reach what lies below
    case WM_ERASEBKGND:
      // Erasing is skipped because painting covers the whole client.
      return 1;
    case WM_PAINT: {
      PaintScope scope(window);
      paint(window, scope.get());
      return 0;
    }
    case WM_PRINTCLIENT:
      // Drawn for a label above this one: the text alone, over what that label has painted.
      if (const Label* label = label_of(window)) draw_text(*label, reinterpret_cast<HDC>(wparam));
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

bool register_label_class(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = label_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = class_name;
  // A class already registered counts as success, so a second call also returns true.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool is_label(HWND window) {
  // A label is recognised by its window procedure, not by its class name.
  return window != nullptr &&
         GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(label_proc);
}

HWND create_label(HWND parent, const LabelSpec& spec, int id) {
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

  auto label = std::make_unique<Label>();
  label->spec = spec;
  // origin is the negated top-left of the extent. For example, text overflowing 5 pixels to the
  // left gives extent.left = -7 after the margin, so the window starts 7 pixels left of place and
  // the design rectangle starts 7 pixels in.
  label->origin = POINT{-extent.left, -extent.top};
  // The unique_ptr's address is the creation parameter that WM_NCCREATE reads.
  return CreateWindowExW(0, class_name, spec.text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                spec.place.left + extent.left, spec.place.top + extent.top,
                                extent.right - extent.left, extent.bottom - extent.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                &label);
}

void invalidate_labels_over(HWND sibling) {
  if (sibling == nullptr) return;
  const RECT theirs = rect_in_parent(sibling);
  // GW_HWNDPREV walks up the z-order, so only labels above the sibling are repainted.
  for (HWND above = GetWindow(sibling, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
    if (!is_label(above)) continue;
    RECT mine = rect_in_parent(above), overlap{};
    if (!IntersectRect(&overlap, &mine, &theirs)) continue;
    // The overlap is moved into the label's own coordinates, and only that part is invalidated,
    // without erasing.
    OffsetRect(&overlap, -mine.left, -mine.top);
    InvalidateRect(above, &overlap, FALSE);
  }
}

}  // namespace miaohui::win32
