/*
 * Reports DPI values for a window, for the system, for window frames and for the GUI font. It
 * prefers user32's per-DPI functions, which are looked up by name once and kept in function-local
 * statics. When a function is absent or returns zero, it falls back to older calls. The fallback
 * path measures at the system DPI and rescales by dpi/system_dpi with MulDiv.
 */
#include "win32/dpi.h"

#include "app/design_rules.h"
#include "winapi/system_library.h"

namespace miaohui::win32 {

namespace {

template <class Function>
Function user32_function(const char* name) {
  // Each caller tests the returned pointer for null before calling it.
  return winapi::system_function_as<Function>(L"user32.dll", name);
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForSystemFunction = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

int screen_dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  // A failed GetDC or a non-positive LOGPIXELSY gives the design DPI instead of 0.
  return dpi > 0 ? dpi : design_dpi;
}

}  // namespace

UINT system_dpi() {
  static const auto get_dpi_for_system = user32_function<GetDpiForSystemFunction>("GetDpiForSystem");
  if (get_dpi_for_system) {
    const UINT dpi = get_dpi_for_system();
    if (dpi > 0) return dpi;
  }
  return static_cast<UINT>(screen_dpi());
}

UINT dpi_of(HWND window) {
  static const auto get_dpi_for_window = user32_function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi_for_window && window) {
    const UINT dpi = get_dpi_for_window(window);
    if (dpi > 0) return dpi;
  }
  // A null window or a zero answer from the per-window call both end at the system DPI.
  return system_dpi();
}

Extent frame_extent(DWORD style, DWORD ex_style, UINT dpi) {
  static const auto adjust_for_dpi = user32_function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  RECT rect{0, 0, 0, 0};
  // An empty rectangle grown by the frame has the frame alone as its size.
  if (adjust_for_dpi && adjust_for_dpi(&rect, style, FALSE, ex_style, dpi)) {
    return {rect.right - rect.left, rect.bottom - rect.top};
  }
  // Without it the system's metrics are those of the system DPI: scaled from there.
  rect = RECT{0, 0, 0, 0};
  if (!AdjustWindowRectEx(&rect, style, FALSE, ex_style)) return {};
  const UINT system = system_dpi();
  // For example, a 16 x 39 frame at a system DPI of 96, asked for at 144, gives
  // MulDiv(16,144,96)=24 and MulDiv(39,144,96)=58.5, which rounds to 59.
  return {MulDiv(rect.right - rect.left, static_cast<int>(dpi), static_cast<int>(system)),
          MulDiv(rect.bottom - rect.top, static_cast<int>(dpi), static_cast<int>(system))};
}

HFONT stock_gui_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

UniqueFont gui_font_at(UINT dpi) {
  LOGFONTW font{};
  // A failed or short GetObjectW leaves nothing to scale from, so no font is made.
  if (GetObjectW(stock_gui_font(), sizeof(font), &font) != sizeof(font)) return nullptr;
  // The stock font is made for the system DPI.
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(system_dpi()));
  // MulDiv keeps the sign of a negative character height, so -11 at 96 becomes -17 at 144. A zero
  // width stays zero, so GDI still picks the width from the height.
  font.lfWidth = MulDiv(font.lfWidth, static_cast<int>(dpi), static_cast<int>(system_dpi()));
  return UniqueFont(CreateFontIndirectW(&font));
}

}  // namespace miaohui::win32
