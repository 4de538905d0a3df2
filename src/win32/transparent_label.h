#pragma once

// Transparent labels: text drawn with DrawTextW straight over whatever lies behind, with no
// background of their own. A label is a child window stacked like any control; it paints the
// parent's background and the siblings below it into its own area, then its text, and lets
// mouse clicks through.

#include <windows.h>

#include <string>

#include "win32/base_window.h"

namespace miaohui::win32 {

struct LabelSpec {
  std::wstring text;
  HFONT font = nullptr;  // not owned; lives as long as the window
  COLORREF colour = 0;
  UINT flags = 0;        // DrawTextW flags
  RECT place{};          // the design's rectangle, client pixels of the parent
};

class TransparentLabel final : public BaseWindow<TransparentLabel> {
 public:
  // Registers the window class once per process.
  static bool register_class(HINSTANCE instance);
  // A label window covering place and whatever its text reaches beyond it (the text is not
  // clipped to place); the window owns the label. nullptr on failure.
  static HWND create(HWND parent, const LabelSpec& spec, int id);

  // Takes a new look or place (another DPI): the window covers the new place and text.
  void reshape(const LabelSpec& spec);

 private:
  friend class BaseWindow<TransparentLabel>;

  TransparentLabel(const LabelSpec& spec, POINT origin) : spec_(spec), origin_(origin) {}
  // The label window's rectangle for spec, relative to the design's rectangle.
  static RECT extent_of(HWND parent, const LabelSpec& spec);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  RECT design_rect() const;
  void draw_text(HDC dc) const;
  void paint(HDC target) const;

  LabelSpec spec_;
  POINT origin_{};  // where the design's rectangle starts inside the label window
};

// Repaints the labels above sibling that overlap it, so that they show its new content. Safe
// to call from any thread.
void invalidate_labels_over(HWND sibling);

}  // namespace miaohui::win32
