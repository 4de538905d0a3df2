// The save button and the link buttons through the real windows: HOME and XDG_CONFIG_HOME
// point at a temporary folder, and a stand-in xdg-open records what it is handed.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "qt/app_window.h"
#include "app/loopback_service.h"
#include "qt/qt_windows.h"
#include "qt/picture_box.h"

namespace miaohui {

using namespace qt;  // the Qt front end under test
namespace {

using test::launched_links;
using test::LoopbackService;
using test::wait_until;

// Returns the text "<missing>" when the file cannot be opened, so a check against expected
// contents fails with a readable value instead of matching an empty file.
QByteArray read_all(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Copies every byte of Qt's array, in order, into the Bytes type that the loopback service and the
// picture box take.
Bytes bytes_of(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

// Each test gets a fresh temporary home, and SetUp sets HOME and XDG_CONFIG_HOME before the main
// window is loaded, so every file a save writes lands inside that folder.
class Saving : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8().constData(), 1);
    // Downloads go through the loopback service's proxy until TearDown stops it, so the setting
    // does not outlive this fixture's service.
    test::proxy_downloads_through(service.proxy_url());
    ASSERT_TRUE(table.load_window(WindowId::main));
    window = table.window(WindowId::main);
  }
  void TearDown() override { test::stop_proxying_downloads(); }

  // Names the desktop in user-dirs.dirs, as a desktop session writes it.
  void name_desktop(const char* relative) {
    ASSERT_TRUE(QDir(home.path()).mkpath("config"));
    QFile dirs(home.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // Writes, for example, XDG_DESKTOP_DIR="$HOME/桌面" with $HOME left literal. The file closes
    // when dirs leaves scope, which flushes it before any save reads it.
    dirs.write(QByteArray("XDG_DESKTOP_DIR=\"$HOME/") + relative + "\"\n");
  }
  // The answer is primed before 按钮1 is clicked, so it is ready when the request arrives.
  void fetch(const QByteArray& body) {
    service.answer(bytes_of(body));
    window->control<QPushButton>("按钮1")->click();
  }
  void save() { window->control<QPushButton>("按钮7")->click(); }

  // Members are destroyed in reverse order, so the window table goes before the service and the
  // temporary home.
  QTemporaryDir home;
  LoopbackService service;
  QtWindows table;
  AppWindow* window = nullptr;
};

// A desktop that is named and exists, but no picture was fetched: saving still creates the file,
// with zero bytes.
TEST_F(Saving, BeforeAnyPictureLeavesAnEmptyFile) {
  name_desktop("桌面");
  ASSERT_TRUE(QDir(home.path()).mkpath("桌面"));
  save();
  const QFileInfo saved(home.filePath("桌面/炫耀照.jpg"));
  ASSERT_TRUE(saved.exists());
  EXPECT_EQ(saved.size(), 0);
}

TEST_F(Saving, SecondSaveReplacesTheFirst) {
  ASSERT_TRUE(QDir(home.path()).mkpath("Desktop"));  // no user-dirs.dirs: $HOME/Desktop
  // The first body is longer than the second, so a save that overwrote without truncating would
  // leave trailing bytes and fail the second check.
  fetch("first picture, the longer of the two");
  save();
  EXPECT_EQ(read_all(home.filePath("Desktop/炫耀照.jpg")), "first picture, the longer of the two");
  fetch("second");
  save();
  EXPECT_EQ(read_all(home.filePath("Desktop/炫耀照.jpg")), "second");
}

TEST_F(Saving, AnErrorPageIsSavedAsItCame) {
  const QByteArray page = "<html><body>502 Bad Gateway</body></html>\r\n";
  fetch(page);
  // The picture box keeps the bytes exactly as served, even though they are not an image.
  EXPECT_EQ(window->control<PictureBox>("图片框1")->get_picture(), bytes_of(page));
  save();  // no desktop folder at all: $HOME
  EXPECT_EQ(read_all(home.filePath("炫耀照.jpg")), page);
}

TEST_F(Saving, MissingDesktopFolderIsNotCreated) {
  // The named desktop does not exist: the picture goes to the home folder instead.
  name_desktop("gone");
  fetch("picture");
  save();
  EXPECT_FALSE(QFileInfo::exists(home.filePath("gone")));
  EXPECT_EQ(read_all(home.filePath("炫耀照.jpg")), "picture");
}

// "small" is saved first. The 64 KiB picture is larger than the 4096-byte limit set below, so the
// second save cannot complete.
TEST_F(Saving, FailedWriteKeepsTheEarlierFileWhole) {
  ASSERT_TRUE(QDir(home.path()).mkpath("Desktop"));
  fetch("small");
  save();
  fetch(QByteArray(64 * 1024, 'x'));
  // A file size limit makes the second write fail part way, whoever runs the test.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered. The hard limit stays, so the original soft limit can be set
  // back after the save.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  save();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_EQ(read_all(home.filePath("Desktop/炫耀照.jpg")), "small");
  // QDir::Files lists only files, so exactly one name means no other file is left beside the saved
  // picture.
  EXPECT_EQ(QDir(home.filePath("Desktop")).entryList(QDir::Files), QStringList{"炫耀照.jpg"})
      << "no temporary file is left";
}

// Both URLs are compared byte for byte with what the recording xdg-open was given.
const std::string chat = "http://chat.test/msgrd?V=1&Uin=3816059471";
const std::string group =
    "http://group.test/wpa/qunwpa?idkey=5b0c7e93a1d24f86c3e07a5b19d68f2e40a7c3e95d1b6f08e2c4a9d73b5e1f06";

// The record is cleared first so the counts start at zero. Each wait lets the count rise by one
// before the next click, so the record follows click order: welcome's 按钮1 twice gives group twice,
// then 按钮2 and main's 按钮18 each give chat.
TEST(Links, EachClickLaunchesItsUrlUnchanged) {
  test::forget_launched_links();
  QtWindows table;
  ASSERT_TRUE(table.load_window(WindowId::welcome));
  ASSERT_TRUE(table.load_window(WindowId::main));
  AppWindow* welcome = table.window(WindowId::welcome);
  welcome->control<QPushButton>("按钮1")->click();
  ASSERT_TRUE(wait_until([] { return launched_links().size() == 1; }));
  welcome->control<QPushButton>("按钮1")->click();
  ASSERT_TRUE(wait_until([] { return launched_links().size() == 2; }));
  welcome->control<QPushButton>("按钮2")->click();
  ASSERT_TRUE(wait_until([] { return launched_links().size() == 3; }));
  table.window(WindowId::main)->control<QPushButton>("按钮18")->click();
  ASSERT_TRUE(wait_until([] { return launched_links().size() == 4; }));
  const std::vector<std::string> expected = {group, group, chat, chat};
  EXPECT_EQ(launched_links(), expected);
  EXPECT_TRUE(table.alive(WindowId::welcome)) << "the welcome window stays";
}

}  // namespace
}  // namespace miaohui
