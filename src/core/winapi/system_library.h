#pragma once

// Functions of Windows' own DLLs looked up at run time instead of imported: those the program
// needs only now and then (COM, the accessibility library), which would otherwise load at every
// start, and those a Windows may lack (the per-monitor DPI functions before Windows 10), whose
// import would stop the program before it starts.

#include <windows.h>

namespace miaohui::winapi {

// The function name of the system DLL library (loaded from the system folder once, kept for
// the process), as Function; nullptr when either is missing.
FARPROC system_function(const wchar_t* library, const char* name);

template <class Function>
Function system_function_as(const wchar_t* library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(system_function(library, name)));
}

// COM on the calling thread, single-threaded apartment, once a thread: before the shell may
// hand a link to a COM handler, before an accessible object goes to a screen reader. False when
// COM could not be started there.
bool com_on_this_thread();

}  // namespace miaohui::winapi
