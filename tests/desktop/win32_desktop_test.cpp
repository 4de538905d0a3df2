// The desktop services of the Windows build under Wine: the desktop folder, the save with its
// temporary file, and links handed to the shell.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "desktop/links.h"
#include "desktop/save.h"
#include "desktop/temporary_file_win32.h"
#include "support/testdata.h"
#include "winapi/handles.h"
#include "winapi/text.h"

namespace miaohui {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using test::read_file;

void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::wstring> names_in(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  return names;
}

// A fresh folder under the temporary folder, removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() / ("miaohui-desktop-" + std::to_string(GetCurrentProcessId()) + "-" +
                                         std::to_string(GetTickCount64()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The HOME that this test's Wine prefix was made with (Wine calls it WINEHOMEDIR, as an NT path);
// the prefix links its desktop to HOME's Desktop.
fs::path home_desktop() {
  wchar_t home[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"WINEHOMEDIR", home, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  std::wstring path(home, length);
  if (path.starts_with(L"\\??\\")) path.erase(0, 4);
  return fs::path(path) / L"Desktop";
}

TEST(Win32Desktop, DesktopFolderIsTheShellsEndingInABackslash) {
  const std::string folder = desktop_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_NE(folder.substr(folder.size() - 2), "\\\\");
  EXPECT_TRUE(fs::is_directory(winapi::widen(folder)));
}

// Saving writes "炫耀照.jpg" into the desktop of this test's own Wine prefix: its HOME's Desktop.
TEST(Win32Desktop, SaveWritesOnlyTheLastPictureToTheDesktop) {
  const fs::path desktop = winapi::widen(desktop_folder());
  const fs::path saved = desktop / L"炫耀照.jpg";
  const fs::path home = home_desktop();
  ASSERT_FALSE(home.empty()) << "WINEHOMEDIR is not set: not under Wine";
  std::error_code ignored;
  fs::remove(saved, ignored);

  save_picture({});
  ASSERT_TRUE(fs::is_regular_file(saved));
  EXPECT_EQ(fs::file_size(saved), 0u) << "a save before any picture leaves an empty file";

  const Bytes first(5000, 0xAB);
  const Bytes second = {0xFF, 0xD8, 0xFF, 0x00, 0x0D, 0x0A, 0x1A, 0xD9};
  save_picture(first);
  save_picture(second);
  EXPECT_EQ(read_file(saved), second);
  EXPECT_EQ(read_file(home / L"炫耀照.jpg"), second) << desktop_folder() << " is not HOME's Desktop";
  for (const std::wstring& name : names_in(desktop)) EXPECT_EQ(name.find(L".tmp"), std::wstring::npos);
  fs::remove(saved, ignored);
}

// An earlier file that may not be replaced stays byte for byte, and no temporary file is left.
TEST(Win32Desktop, FileThatMayNotBeReplacedIsKept) {
  const Bytes earlier = {'o', 'l', 'd', 0x00, 0xFF};
  const Bytes later(3000, 0x5A);
  struct Case {
    const char* name;
    bool read_only;
    bool held_open;
  };
  for (const Case c : {Case{"read-only file", true, false}, Case{"held open without sharing", false, true}}) {
    TempFolder tmp;
    const fs::path target = tmp.path() / L"炫耀照.jpg";
    write_file(target, earlier);
    if (c.read_only) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
    winapi::UniqueHandle holder;
    if (c.held_open) {
      holder = winapi::own_handle(
          CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(holder) << c.name;
    }

    EXPECT_FALSE(write_bytes_file(winapi::narrow(target.wstring()), later)) << c.name;
    holder.reset();
    EXPECT_EQ(read_file(target), earlier) << c.name;
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::wstring>{L"炫耀照.jpg"}) << c.name;
  }
}

// The temporary file is hidden while it is written, so that a save cut short leaves nothing to
// see; the saved picture is an ordinary file, whatever the move carried over. Wine reports a
// name with a leading dot as hidden whatever its attributes, so the file is looked at under a
// name without one; it keeps no temporary attribute to report.
TEST(Win32Desktop, TemporaryFileIsHiddenAndTheSavedFileIsNot) {
  TempFolder tmp;
  const std::wstring folder = tmp.path().wstring() + L"\\";
  std::wstring name;
  ASSERT_TRUE(create_temporary_file(folder, name));
  EXPECT_EQ(name.rfind(folder, 0), 0u) << "made in the folder given";
  const std::wstring undotted = folder + L"undotted.tmp";
  ASSERT_TRUE(MoveFileW(name.c_str(), undotted.c_str()));
  const DWORD attributes = GetFileAttributesW(undotted.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  DeleteFileW(undotted.c_str());

  const fs::path target = tmp.path() / L"炫耀照.jpg";
  for (const Bytes& picture : {Bytes{}, Bytes(4000, 0x3C)}) {  // made new, then replaced
    ASSERT_TRUE(write_bytes_file(winapi::narrow(target.wstring()), picture));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_READONLY), 0u)
        << picture.size();
    EXPECT_EQ(read_file(target), picture);
  }
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::wstring>{L"炫耀照.jpg"});
}

TEST(Win32Desktop, WriteFailsWithoutTouchingAnything) {
  TempFolder tmp;
  EXPECT_FALSE(write_bytes_file("", Bytes{1}));
  EXPECT_FALSE(write_bytes_file(winapi::narrow((tmp.path() / L"missing" / L"炫耀照.jpg").wstring()), Bytes{1}));
  EXPECT_FALSE(write_bytes_file(winapi::narrow(tmp.path().wstring()), Bytes{1})) << "a folder is not a file";
  EXPECT_TRUE(names_in(tmp.path()).empty());
}

// winebrowser hands the URL to the program that the WineBrowser key names: here a copy of
// record-link.sh in the build folder, which records it, one line a launch.
class Win32Links : public testing::Test {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring recorder = winapi::widen(MIAOHUI_LINK_RECORDER);
    RegSetValueExW(key, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(recorder.c_str()),
                   static_cast<DWORD>((recorder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    // The script writes beside itself; Wine reads that Unix path as it stands.
    log_ = fs::path(MIAOHUI_LINK_RECORDER ".log");
    write_file(log_, {});
  }

  // The lines recorded so far, once there are `count` of them (or after a generous wait).
  std::vector<std::string> wait_for_lines(std::size_t count) {
    std::vector<std::string> lines;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
      lines.clear();
      std::ifstream in(log_, std::ios::binary);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return lines;
  }

  fs::path log_;
};

TEST_F(Win32Links, EachClickHandsTheUrlUnchangedToTheBrowser) {
  const std::string odd = "http://example.test/a%20b?x=1&y=%E5%A6%99#frag";
  open_link(chat_link());
  EXPECT_EQ(wait_for_lines(1), std::vector<std::string>{chat_link()});
  open_link(chat_link());
  open_link(group_link());
  open_link(odd);
  // The launches run side by side, so their lines may come in any order.
  std::vector<std::string> lines = wait_for_lines(4);
  std::vector<std::string> expected = {chat_link(), chat_link(), group_link(), odd};
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace miaohui
