// The Win32 front end's windows built in process under Wine: every control of both designs
// as the design says, the windows' boxes, the stacking, and the waiting loop's busy cursor and
// close requests.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "app/designs.h"
#include "win32/app_window.h"
#include "winapi/text.h"
#include "win32/waiting.h"
#include "win32/win32_windows.h"
#include "win32/windows_fixture.h"

namespace miaohui::win32 {
namespace {

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring class_of(HWND window) {
  wchar_t name[64]{};
  GetClassNameW(window, name, 64);
  return name;
}

using fixture::client_rect_of;
using fixture::expect_label_covers;
using fixture::drain;

class FrontEnd : public fixture::BothWindows {
 protected:
  HWND window(WindowId id) const { return table_.window(id)->handle(); }
};

TEST_F(FrontEnd, EveryControlIsBuiltAsItsDesignSays) {
  for (const WindowId id : {WindowId::welcome, WindowId::main}) {
    const AppWindow& app = *table_.window(id);
    for (const ControlRow& row : design_of(id).controls) {
      SCOPED_TRACE(std::string(row.name));
      HWND control = app.control(row.name);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(GetParent(control), app.handle());
      const RECT at = client_rect_of(control);
      const Place& p = row.place;
      if (row.kind != ControlKind::transparent_label) {
        EXPECT_EQ(at.left, p.left);
        EXPECT_EQ(at.top, p.top);
      }
      switch (row.kind) {
        case ControlKind::push_button:
          EXPECT_EQ(class_of(control), L"Button");
          EXPECT_EQ(at.right - at.left, p.width);
          EXPECT_EQ(at.bottom - at.top, p.height);
          EXPECT_EQ(text_of(control), winapi::widen(row.text));
          break;
        case ControlKind::edit_box: {
          EXPECT_EQ(class_of(control), L"Edit");
          EXPECT_EQ(at.right - at.left, p.width);
          EXPECT_EQ(at.bottom - at.top, p.height);
          EXPECT_EQ(text_of(control), winapi::widen(row.text));
          DWORD start = 1, end = 1;
          SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
          EXPECT_EQ(start, 0u) << "the caret starts at the beginning";
          EXPECT_EQ(end, 0u) << "nothing is selected";
          break;
        }
        case ControlKind::drop_down_list: {
          EXPECT_EQ(class_of(control), L"ComboBox");
          EXPECT_EQ(at.right - at.left, p.width);
          EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & CBS_DROPDOWNLIST, CBS_DROPDOWNLIST) << "select only";
          std::vector<std::wstring> items;
          const auto count = SendMessageW(control, CB_GETCOUNT, 0, 0);
          for (LRESULT i = 0; i < count; ++i) {
            std::wstring item(static_cast<std::size_t>(SendMessageW(control, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
            item.resize(static_cast<std::size_t>(
                SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
            items.push_back(item);
          }
          std::vector<std::wstring> expected;
          for (const auto item : row.items) expected.push_back(winapi::widen(item));
          EXPECT_EQ(items, expected);
          EXPECT_EQ(SendMessageW(control, CB_GETCURSEL, 0, 0), 0) << "the first item is selected";
          // The height given at creation, 160, sizes the opened list; the system trims it to
          // whole items.
          RECT dropped{};
          SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
          const auto item = static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, 0, 0));
          EXPECT_LE(dropped.bottom - dropped.top, 160);
          EXPECT_GT(dropped.bottom - dropped.top, 160 - 2 * item);
          break;
        }
        case ControlKind::transparent_label: {
          expect_label_covers(at, p);
          break;
        }
        case ControlKind::picture_box:
          EXPECT_EQ(at.right - at.left, p.width);
          EXPECT_EQ(at.bottom - at.top, p.height);
          break;
      }
    }
  }
}

TEST_F(FrontEnd, ControlsAreStackedInDesignOrderWithTheFirstRowOnTop) {
  for (const WindowId id : {WindowId::welcome, WindowId::main}) {
    const AppWindow& app = *table_.window(id);
    std::vector<HWND> expected;
    for (const ControlRow& row : design_of(id).controls) expected.push_back(app.control(row.name));
    std::vector<HWND> stacked;
    for (HWND child = GetWindow(app.handle(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      stacked.push_back(child);
    }
    EXPECT_EQ(stacked, expected);
  }
}

TEST_F(FrontEnd, TheWelcomeWindowHasMinimiseAndMaximiseBoxesTheMainWindowNeither) {
  struct Case {
    WindowId id;
    LONG boxes;
  };
  for (const Case& c : {Case{WindowId::welcome, WS_MINIMIZEBOX | WS_MAXIMIZEBOX}, Case{WindowId::main, 0}}) {
    const LONG style = GetWindowLongW(window(c.id), GWL_STYLE);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), c.boxes);
    EXPECT_EQ(style & WS_THICKFRAME, 0) << "fixed frame";
    EXPECT_NE(style & WS_SYSMENU, 0) << "close box";
    const AppWindow& app = *table_.window(c.id);
    EXPECT_EQ(text_of(app.handle()), winapi::widen(design_of(c.id).settings.title));
  }
}

// A message handled on the UI thread while it waits: sent from the waiting call's thread.
constexpr UINT probe_message = WM_APP + 0x31;

TEST_F(FrontEnd, TheWaitShowsTheBusyCursorAndRestoresTheOldOne) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  SetCursor(arrow);
  HWND main = window(WindowId::main);
  // The UI thread answers the probe with its cursor of the moment.
  const auto old_proc = SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == probe_message) return reinterpret_cast<LRESULT>(GetCursor());
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(w, L"miaohui.test.proc")), w, m, wp, lp);
  }));
  SetPropW(main, L"miaohui.test.proc", reinterpret_cast<HANDLE>(old_proc));
  LRESULT during = 0;
  run_waiting([&] { during = SendMessageW(main, probe_message, 0, 0); }, [] {});
  SetWindowLongPtrW(main, GWLP_WNDPROC, old_proc);
  RemovePropW(main, L"miaohui.test.proc");
  EXPECT_EQ(reinterpret_cast<HCURSOR>(during), LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_EQ(GetCursor(), arrow);
}

// Types a chord: the keys pressed in order, then let go in reverse, as SendInput queues them
// for the window with the focus.
void type_chord(const std::vector<WORD>& keys) {
  std::vector<INPUT> input;
  for (const WORD key : keys) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = key;
    input.push_back(down);
  }
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    INPUT up{};
    up.type = INPUT_KEYBOARD;
    up.ki.wVk = *key;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    input.push_back(up);
  }
  SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

// A close request while an action waits for its download, as the system delivers it (the
// close box comes as the close command): the download is cancelled at once, the window stays
// until the action returns, then goes. Alt+F4 queues as two keys, Alt first.
TEST_F(FrontEnd, ACloseRequestDuringAWaitCancelsTheCallAndTheWindowGoesAfterIt) {
  struct Case {
    const char* name;
    UINT message;  // sent to the window; 0: the keys typed
    WPARAM wparam;
    std::vector<WORD> keys;
  };
  for (const Case& c : {Case{"close command", WM_SYSCOMMAND, SC_CLOSE, {}}, Case{"close message", WM_CLOSE, 0, {}},
                        Case{"Esc", 0, 0, {VK_ESCAPE}}, Case{"Alt+F4", 0, 0, {VK_MENU, VK_F4}}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(table_.load_window(WindowId::main));
    HWND main = window(WindowId::main);
    HANDLE cancelled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(cancelled, nullptr);
    std::atomic<bool> cancel_seen{false}, alive_during{false};
    run_waiting(
        [&] {
          if (c.message != 0) {
            SendMessageW(main, c.message, c.wparam, 0);
          } else {
            type_chord(c.keys);
          }
          // The call ends when cancelled, as a download does; 30 s is far past any delay.
          cancel_seen = WaitForSingleObject(cancelled, 30000) == WAIT_OBJECT_0;
          alive_during = IsWindow(main) != FALSE;
        },
        [&] { SetEvent(cancelled); });
    CloseHandle(cancelled);
    EXPECT_TRUE(cancel_seen);
    EXPECT_TRUE(alive_during) << "the window stays while the call runs";
    EXPECT_TRUE(table_.alive(WindowId::main)) << "nor goes before the action has returned";
    table_.carry_out_held();
    EXPECT_FALSE(table_.alive(WindowId::main));
    drain();
  }
}

// A point of window whose non-client hit test answers hit: looked for along the middle of the
// title bar, from the right.
POINT frame_point(HWND window, LRESULT hit) {
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  POINT client_origin{0, 0};
  ClientToScreen(window, &client_origin);
  const int y = (outer.top + client_origin.y) / 2;
  for (int x = outer.right - 1; x > outer.left; --x) {
    if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) return POINT{x, y};
  }
  return POINT{-1, -1};
}

void click_at(POINT at) {
  SetCursorPos(at.x, at.y);
  INPUT clicks[2]{};
  clicks[0].type = clicks[1].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, clicks, sizeof(INPUT));
}

// A close request queued behind other input of its kind is seen as well: Esc after another
// key, a click on the close box after another click on the frame.
TEST_F(FrontEnd, ACloseRequestBehindOtherInputDuringAWaitIsSeen) {
  struct Case {
    const char* name;
    bool clicks;  // else keys
  };
  for (const Case& c : {Case{"Esc after another key", false}, Case{"close box after a click on the caption", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(table_.load_window(WindowId::main));
    HWND main = window(WindowId::main);
    SetForegroundWindow(main);
    SetFocus(main);
    const POINT caption = frame_point(main, HTCAPTION), close_box = frame_point(main, HTCLOSE);
    if (c.clicks) {
      ASSERT_GE(caption.x, 0);
      ASSERT_GE(close_box.x, 0);
    }
    HANDLE cancelled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(cancelled, nullptr);
    std::atomic<bool> cancel_seen{false};
    run_waiting(
        [&] {
          if (c.clicks) {
            click_at(caption);
            Sleep(300);  // the first click is in the queue, or already looked at: either way
            click_at(close_box);
          } else {
            type_chord({'A'});
            Sleep(300);
            type_chord({VK_ESCAPE});
          }
          cancel_seen = WaitForSingleObject(cancelled, 20000) == WAIT_OBJECT_0;
        },
        [&] { SetEvent(cancelled); });
    CloseHandle(cancelled);
    EXPECT_TRUE(cancel_seen);
    EXPECT_TRUE(table_.alive(WindowId::main)) << "the window goes after the action";
    table_.carry_out_held();
    EXPECT_FALSE(table_.alive(WindowId::main));
    drain();
  }
}

// The pointer leaves the window during a wait, another cursor is set meanwhile, and the
// pointer comes back: the window shows the busy cursor again.
TEST_F(FrontEnd, TheBusyCursorComesBackWithThePointer) {
  HWND main = window(WindowId::main);
  const auto old_proc = SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == probe_message) return reinterpret_cast<LRESULT>(GetCursor());
    if (m == probe_message + 1) return reinterpret_cast<LRESULT>(SetCursor(LoadCursorW(nullptr, IDC_ARROW)));
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(w, L"miaohui.test.proc")), w, m, wp, lp);
  }));
  SetPropW(main, L"miaohui.test.proc", reinterpret_cast<HANDLE>(old_proc));
  RECT outer{};
  GetWindowRect(main, &outer);
  POINT inside{0, 0};
  ClientToScreen(main, &inside);
  inside.x += 300;  // over the picture box
  inside.y += 300;
  // A corner of the screen where none of the program's windows lies.
  const POINT outside{GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2};
  HWND under = WindowFromPoint(outside);
  ASSERT_TRUE(under == nullptr || !AppWindow::is_app_window(GetAncestor(under, GA_ROOT)));
  const HCURSOR busy = LoadCursorW(nullptr, IDC_WAIT);
  HCURSOR shown_outside = nullptr, shown_back = nullptr;
  run_waiting(
      [&] {
        SetCursorPos(outside.x, outside.y);
        SendMessageW(main, probe_message + 1, 0, 0);  // as another program's window would set it
        shown_outside = reinterpret_cast<HCURSOR>(SendMessageW(main, probe_message, 0, 0));
        for (int tries = 0; tries < 100 && shown_back != busy; ++tries) {
          SetCursorPos(inside.x + tries % 2, inside.y);
          INPUT move{};
          move.type = INPUT_MOUSE;
          move.mi.dwFlags = MOUSEEVENTF_MOVE;
          SendInput(1, &move, sizeof move);
          Sleep(100);
          shown_back = reinterpret_cast<HCURSOR>(SendMessageW(main, probe_message, 0, 0));
        }
      },
      [] {});
  SetWindowLongPtrW(main, GWLP_WNDPROC, old_proc);
  RemovePropW(main, L"miaohui.test.proc");
  EXPECT_EQ(shown_outside, LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(shown_back, busy);
}

// The keys the main window was given, in order; their count is read from the waiting call.
std::vector<std::pair<UINT, WPARAM>>& keys_seen() {
  static std::vector<std::pair<UINT, WPARAM>> seen;
  return seen;
}
std::atomic<int> keys_given{0};

// Alt and a key that is no close request, typed during a wait: nothing is cancelled, and the
// window gets both keys, in the order typed, once the call has returned.
TEST_F(FrontEnd, KeysTypedWithAltDuringAWaitArriveInOrderAfterIt) {
  HWND main = window(WindowId::main);
  SetForegroundWindow(main);
  SetFocus(main);
  keys_seen().clear();
  keys_given = 0;
  const auto old_proc = SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_SYSKEYDOWN || m == WM_KEYDOWN) {
      keys_seen().emplace_back(m, wp);
      ++keys_given;
    }
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(w, L"miaohui.test.proc")), w, m, wp, lp);
  }));
  SetPropW(main, L"miaohui.test.proc", reinterpret_cast<HANDLE>(old_proc));
  bool cancelled = false;
  int given_during = -1;
  run_waiting(
      [&] {
        type_chord({VK_MENU, 'X'});
        Sleep(500);  // time for the waiting loop to look at the queued keys; the order holds either way
        given_during = keys_given;
      },
      [&] { cancelled = true; });
  drain();
  SetWindowLongPtrW(main, GWLP_WNDPROC, old_proc);
  RemovePropW(main, L"miaohui.test.proc");
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(given_during, 0) << "input waits until the call has returned";
  EXPECT_TRUE(table_.alive(WindowId::main));
  const std::vector<std::pair<UINT, WPARAM>> expected{{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}};
  EXPECT_EQ(keys_seen(), expected);
}

}  // namespace
}  // namespace miaohui::win32
