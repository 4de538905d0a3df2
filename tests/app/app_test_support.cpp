// Every app test runs with the program's own application settings and with a stand-in
// xdg-open first on PATH, so that no click ever starts a browser.
#include "app/app_test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "qt/startup.h"

namespace miaohui::test {

namespace {

// Registered as a global environment, so SetUp runs once before any test: it writes an executable
// sh script named xdg-open that appends its first argument as a line to the launches file, puts
// its folder first on PATH and applies the program's application settings. record_ is static so
// the functions below can find that file.
class DesktopStandIn : public testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder_->isValid());
    record_ = folder_->filePath("launches");
    const QString script = folder_->filePath("xdg-open");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record_ + "'\n").toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // With PATH unset, getenv gives null and the folder alone goes on PATH.
    const std::string path = folder_->path().toStdString() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    qt::apply_application_settings();
  }
  void TearDown() override { folder_.reset(); }

  static QString record_;

 private:
  std::unique_ptr<QTemporaryDir> folder_;
};

QString DesktopStandIn::record_;

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new DesktopStandIn);

}  // namespace

std::vector<std::string> launched_links() {
  std::vector<std::string> links;
  QFile file(DesktopStandIn::record_);
  // No file yet, because nothing was launched or the record was forgotten, gives an empty list.
  if (!file.open(QIODevice::ReadOnly)) return links;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) links.push_back(line.toStdString());
  }
  return links;
}

// The script's >> recreates the file at the next launch.
void forget_launched_links() { QFile::remove(DesktopStandIn::record_); }

bool windows_placed_by_program() { return QGuiApplication::platformName() != QLatin1String("wayland"); }

}  // namespace miaohui::test
