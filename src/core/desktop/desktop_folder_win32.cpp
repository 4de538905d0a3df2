#include <windows.h>
#include <shlobj.h>

#include "desktop/save.h"
#include "winapi/text.h"

namespace miaohui {

// The shell's desktop folder of the current user, never created, ending in a backslash;
// empty when the shell cannot say.
std::string desktop_folder() {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) return {};
  std::string folder = winapi::narrow(path);
  if (!folder.empty() && folder.back() != '\\') folder.push_back('\\');
  return folder;
}

}  // namespace miaohui
