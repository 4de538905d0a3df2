#pragma once

#include <string>

#include "winapi/handles.h"

namespace miaohui {

// The temporary file of a save, created new in folder (which ends in its separator, or is empty
// for the current folder): hidden and marked temporary, so that a save cut short by a crash
// leaves no visible file on the desktop. Its full name goes to name; an empty handle on failure.
winapi::UniqueHandle create_temporary_file(const std::wstring& folder, std::wstring& name);

}  // namespace miaohui
