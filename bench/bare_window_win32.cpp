// miaohui-bare-window.exe: the reference the Windows program's start-up and memory are measured
// against. The least a Win32 program does to show a window like the welcome window: 354 x 235
// with its frame, one button and one Chinese label in the default GUI font, the system's
// defaults for everything else.
#include <windows.h>

namespace {

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"BareWindow";
  if (!RegisterClassExW(&wc)) return 1;
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"基准窗口", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 50, 50,
                                354, 235, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  HWND label = CreateWindowExW(0, L"STATIC", L"每天更新撸 现金 零食 实物 红包 流量等活动", WS_CHILD | WS_VISIBLE, 48,
                               56, 248, 40, window, nullptr, instance, nullptr);
  HWND button = CreateWindowExW(0, L"BUTTON", L"进入装逼", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 232, 144, 88, 40,
                                window, nullptr, instance, nullptr);
  SendMessageW(label, WM_SETFONT, font, FALSE);
  SendMessageW(button, WM_SETFONT, font, FALSE);
  ShowWindow(window, show);
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
