#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/bytes.h"

namespace miaohui::test {

// The public picture suites, read in place; may be absent.
inline std::filesystem::path testdata_dir() { return MIAOHUI_TESTDATA_DIR; }

// Skips the running test when a public suite (a folder, or one file of it) is absent here.
#define MIAOHUI_SKIP_WITHOUT(path) \
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "public picture suite not found: " << (path)

inline Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes as_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace miaohui::test
