// The program on a real Wayland compositor (run by wayland_run.sh under a headless Weston): both
// windows shown by the compositor at their sizes, a name typed into 姓名 and a click on a kind's
// button reaching the program, and the served picture painted in the box.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/loopback_service.h"
#include "qt/app_window.h"
#include "qt/picture_box.h"
#include "qt/qt_windows.h"

namespace miaohui {

using namespace qt;  // the Qt front end under test
namespace {

TEST(Wayland, BothWindowsAreShownByTheCompositorAtTheirSizes) {
  ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("wayland"));
  QtWindows table;
  struct Case {
    WindowId id;
    QSize client;
  };
  for (const Case& c : {Case{WindowId::welcome, {348, 209}}, Case{WindowId::main, {783, 572}}}) {
    ASSERT_TRUE(table.load_window(c.id));
    AppWindow* window = table.window(c.id);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, 20000)) << "the compositor did not show the window";
    EXPECT_EQ(window->size(), c.client);
    EXPECT_EQ(window->windowHandle()->size(), c.client);
  }
}

TEST(Wayland, TypedNameAndClickMakeThePictureInTheBox) {
  test::LoopbackService service;
  test::proxy_downloads_through(service.proxy_url());
  QImage served(8, 8, QImage::Format_RGB32);
  served.fill(QColor(30, 160, 70));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  served.save(&buffer, "PNG");
  service.answer(Bytes(png.begin(), png.end()));

  QtWindows table;
  ASSERT_TRUE(table.load_window(WindowId::main));
  AppWindow* window = table.window(WindowId::main);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000));
  auto* name = window->control<QLineEdit>("姓名");
  ASSERT_NE(name, nullptr);
  name->clear();
  // Chinese as an input method commits it, then keys.
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("张三"));
  QCoreApplication::sendEvent(name, &commit);
  QTest::keyClicks(name, "Li");
  EXPECT_EQ(name->text(), QString::fromUtf8("张三Li"));

  auto* button = window->control<QPushButton>("按钮13");
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button->mapTo(window, button->rect().center()));
  ASSERT_TRUE(test::wait_until([&] { return !service.targets().empty(); }));
  EXPECT_EQ(service.targets().front(), "http://host-c.test/zb/fc/toutu.php?id=1&name=%E5%BC%A0%E4%B8%89Li");

  auto* box = window->control<PictureBox>("图片框1");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(test::wait_until([&] { return !box->get_picture().empty(); }));
  const QImage shown = box->grab().toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(30, 160, 70));
  test::stop_proxying_downloads();
}

}  // namespace
}  // namespace miaohui
