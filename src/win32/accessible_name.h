#pragma once

// Accessible names of the program's own for controls whose standard name says nothing: a list
// or the name box beside a transparent label (a window class of the program's, which no screen
// reader takes for a label), the picture box. The control's client object stays the system's
// standard one (CreateStdAccessibleObject), with the name (and, where given, the role) answered
// by the program: nothing about how the control looks or behaves changes.

#include <windows.h>

#include <string>

namespace miaohui::win32 {

// Gives control, a window of a system class (an edit box, a list), the accessible name name,
// and the role role when it is not 0 (a ROLE_SYSTEM_ value). Called again, it changes them and
// tells the accessibility clients. The control's window procedure is wrapped; the name goes
// with the window.
void set_accessible_name(HWND control, const std::wstring& name, long role = 0);

// For a window class of the program's own, from its window procedure: the answer to
// WM_GETOBJECT (wparam, lparam as received) for its client object named name, with the role
// role when it is not 0; 0 when the message asks for another object or no object can be made,
// to be passed on to DefWindowProcW then.
LRESULT accessible_object(HWND window, WPARAM wparam, LPARAM lparam, const std::wstring& name, long role);

// Tells the accessibility clients that window's name has changed.
void accessible_name_changed(HWND window);

// What a label's text says as an accessible name: the text without the colon that ends it.
std::wstring name_of_label(std::wstring text);

}  // namespace miaohui::win32
