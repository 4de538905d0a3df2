#pragma once

// The display scale of the Win32 front end. The program declares per-monitor awareness (v2)
// in its manifest, system awareness on Windows before 10: the system then draws nothing of it
// stretched, and every length of a design (pixels at 96 DPI) is scaled to the DPI of the
// display its window is on (app/design_rules.h). The per-monitor functions exist from Windows
// 10 1607 on; they are looked up at run time, never imported, so that the program still
// starts on Windows 7.

#include <windows.h>

#include "app/design.h"
#include "win32/gdi_handles.h"

namespace miaohui::win32 {

// The DPI of the display the window is on; the system DPI where Windows has no per-window DPI.
UINT dpi_of(HWND window);
// The DPI the system draws at: the one its stock fonts and metrics are made for.
UINT system_dpi();

// What the frame of a window of these styles adds around its client area at dpi.
Extent frame_extent(DWORD style, DWORD ex_style, UINT dpi);

// The default GUI font at dpi: the stock DEFAULT_GUI_FONT at the system DPI, else a font made
// like it with its height scaled (nullptr then when it cannot be made).
HFONT stock_gui_font();
UniqueFont gui_font_at(UINT dpi);

}  // namespace miaohui::win32
