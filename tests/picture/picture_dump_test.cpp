// picture-dump run as a program on crafted files: its line, its exit status and its PAM files.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/picture_writer/bitmap.h"
#include "support/temp_folder.h"
#include "support/testdata.h"

namespace miaohui {
namespace {

namespace fs = std::filesystem;

// status stays -1 when the command could not start or did not exit normally; out is its standard
// output.
struct ToolRun {
  int status = -1;
  std::string out;
};

// Single-quotes s for the shell; an embedded quote becomes '\'' (close, escaped quote, reopen), so
// it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the tool through the shell with each argument quoted and stderr discarded, and collects all
// of its stdout.
ToolRun run_tool(const std::vector<std::string>& args) {
  std::string command = quoted(PICTURE_DUMP_PATH);
  for (const std::string& a : args) command += " " + quoted(a);
  command += " 2>/dev/null";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int raw = pclose(pipe);
  // The exit code is read only after a normal exit; a tool killed by a signal reports -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class PictureDump : public testing::Test {
 protected:
  // Writes bytes to name in this test's temporary folder and returns the path to pass to the tool.
  std::string write(const std::string& name, const Bytes& bytes) {
    const fs::path path = folder_.path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  test::TempFolder folder_;
};

// 2 x 1, 24 bits: a red pixel and a blue one.
Bytes two_pixel_bmp() { return test::make_bmp(2, 1, 24, {}, {0, 0, 255, 255, 0, 0, 0, 0}); }

TEST_F(PictureDump, PrintsFormatAndSizeAndWritesStraightRgbaPam) {
  const std::string pam = (folder_.path() / "out.pam").string();
  const ToolRun run = run_tool({write("in.bmp", two_pixel_bmp()), pam});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "BMP 2x1\n");
  const Bytes written = test::read_file(pam);
  const std::string header = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  Bytes expected(header.begin(), header.end());
  // The BMP's first pixel, 0,0,255 in blue-green-red order, is red and its second is blue; each
  // gains alpha 255, and the row's two padding bytes do not appear.
  expected.insert(expected.end(), {255, 0, 0, 255, 0, 0, 255, 255});
  EXPECT_EQ(written, expected);
}

TEST_F(PictureDump, FramesOfAStillPictureAreThePictureItself) {
  const fs::path frames = folder_.path() / "frames";
  const ToolRun run = run_tool({write("in.bmp", two_pixel_bmp()), "--frames", frames.string()});
  EXPECT_EQ(run.status, 0);
  // With --frames, a still picture gives exactly one file, frame-000.pam, whose name is printed
  // after the format line.
  EXPECT_EQ(run.out, "BMP 2x1\nframe-000.pam\n");
  EXPECT_TRUE(fs::exists(frames / "frame-000.pam"));
}

TEST_F(PictureDump, ReportsWhatDoesNotDecode) {
  Bytes short_bmp = two_pixel_bmp();
  short_bmp.pop_back();
  struct Case {
    const char* name;
    Bytes bytes;
    std::string line;
  };
  // HTML and a cut-off JPEG header are not recognised at all; a BMP one byte short is recognised
  // but fails to decode. All three exit with 1 and write no PAM.
  const Case cases[] = {
      {"page.html", test::as_bytes("<html><body>not found</body></html>"), "unknown\n"},
      {"seven.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J'}, "unknown\n"},
      {"short.bmp", short_bmp, "BMP undecodable\n"},
  };
  for (const Case& c : cases) {
    const std::string pam = (folder_.path() / "never.pam").string();
    const ToolRun run = run_tool({write(c.name, c.bytes), pam});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, c.line) << c.name;
    EXPECT_FALSE(fs::exists(pam)) << c.name;
  }
}

// Status 2 covers no arguments, two outputs, --frames without a folder, an unknown option, a
// missing input, a folder as input, and an output inside a missing folder.
TEST_F(PictureDump, UsageAndFileErrorsExitWithTwo) {
  const std::string bmp = write("in.bmp", two_pixel_bmp());
  EXPECT_EQ(run_tool({}).status, 2);
  EXPECT_EQ(run_tool({bmp, "a.pam", "b.pam"}).status, 2);
  EXPECT_EQ(run_tool({bmp, "--frames"}).status, 2);
  EXPECT_EQ(run_tool({bmp, "--bogus"}).status, 2);
  EXPECT_EQ(run_tool({(folder_.path() / "missing.bmp").string()}).status, 2);
  EXPECT_EQ(run_tool({folder_.path().string()}).status, 2);
  EXPECT_EQ(run_tool({bmp, (folder_.path() / "no-such-dir" / "out.pam").string()}).status, 2);
}

}  // namespace
}  // namespace miaohui
