#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "desktop/save.h"
#include "desktop/temporary_file_win32.h"
#include "winapi/handles.h"
#include "winapi/text.h"

namespace miaohui {
namespace {

constexpr int max_name_tries = 100;
constexpr DWORD largest_write = 1u << 30;

// The folder part of path with its separator, or "" for a bare name (the current folder).
std::wstring folder_of(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

bool write_all(HANDLE file, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(data.size(), largest_write));
    DWORD written = 0;
    if (!WriteFile(file, data.data(), part, &written, nullptr) || written == 0) return false;
    data = data.subspan(written);
  }
  return true;
}

}  // namespace

// Created new, never an existing file. A leading dot hides nothing on Windows: the attributes do.
winapi::UniqueHandle create_temporary_file(const std::wstring& folder, std::wstring& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < max_name_tries; ++attempt) {
    wchar_t leaf[64];
    std::swprintf(leaf, 64, L".miaohui-%lu-%u-%lu.tmp", GetCurrentProcessId(), counter.fetch_add(1),
                  GetTickCount());
    name = folder + leaf;
    winapi::UniqueHandle file = winapi::own_handle(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (file) return file;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

// The bytes go to a temporary file that is flushed and then moved over path, so that a failed
// write never leaves a half file in its place. A read-only file, or one that another program
// holds open without sharing, stays as it was.
bool write_bytes_file(const std::string& path, std::span<const std::uint8_t> data) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  const std::wstring target = winapi::widen(path);
  if (target.empty()) return false;

  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return false;
  }

  std::wstring temporary;
  bool ok = false;
  {
    winapi::UniqueHandle file = create_temporary_file(folder_of(target), temporary);
    if (!file) return false;
    ok = write_all(file.get(), data) && FlushFileBuffers(file.get());
  }
  // The move carries the attributes over: the saved picture is an ordinary file.
  ok = ok && SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  ok = ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

}  // namespace miaohui
