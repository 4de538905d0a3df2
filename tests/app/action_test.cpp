// The picture road through the real main window: clicks, the exact request URLs (host slots
// of this test build), the picture shown, and what a failed download leaves.
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "qt/app_window.h"
#include "app/loopback_service.h"
#include "qt/qt_windows.h"
#include "qt/picture_box.h"

namespace miaohui {

using namespace qt;  // the Qt front end under test
namespace {

using test::LoopbackService;
using test::settle;
using test::wait_until;

// Encodes a 4×4 image filled with one colour as PNG bytes, so a test can recognise the shown
// picture both by its bytes and by the colour at the box's centre.
Bytes png_of(QColor colour) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(data.begin(), data.end());
}

// The encoded default name "墨汀QQ3816059471".
#define NAME "%E5%A2%A8%E6%B1%80QQ3816059471"

// A button's object name and the exact request target its click must produce; the order of
// kind_cases matters, since later tests take entries 7, 3 and 11 as 按钮9, 按钮4 and 按钮13.
struct KindCase {
  const char* button;
  const char* url;  // with the lists at their first items and the default name
};

// Host slots of this build: host-a.test … host-g.test, host b with port 8080.
const std::vector<KindCase> kind_cases = {
    {"按钮1", "http://host-b.test:8080/jk/toutu.php?id=&name=" NAME},
    {"按钮2", "http://host-b.test:8080/fll/toutu.php?id=&name=" NAME},
    {"按钮3", "http://host-b.test:8080/bsj/toutu.php?id=&name=" NAME},
    {"按钮4", "http://host-a.test/bc/toutu.php?id=&name=" NAME},
    {"按钮5", "http://host-d.test/bb/toutu.php?id=1&name=" NAME},
    {"按钮6", "http://host-d.test/bb/toutu.php?id=&name=" NAME},
    {"按钮8", "http://host-c.test/zb/ly/toutu.php?id=1&name=" NAME},
    {"按钮9", "http://host-e.test/918/w.php?username=" NAME},
    {"按钮10", "http://host-c.test/zb/ym/toutu.php?id=1&name=" NAME},
    {"按钮11", "http://host-g.test/php/watermark/airlin.php?str=" NAME "&floor=5&num=4082617395"},
    {"按钮12", "http://host-c.test/zb/fc/toutu.php?id=1&name=" NAME},
    {"按钮13", "http://host-c.test/zb/fc/toutu.php?id=1&name=" NAME},
    {"按钮14", "http://host-f.test/paper/award/img.php?txt1=txt1-1&txt2=" NAME},
    {"按钮15", "http://host-b.test:8080/fcz/toutu.php?id=&name=1&name=" NAME},
    {"按钮16", "http://host-b.test:8080/wjj/toutu.php?id=&name=1&name=" NAME},
};

// Each test gets a fresh service and window table; downloads go through the service's proxy from
// SetUp until TearDown, so the service records every request an action makes.
class Actions : public testing::Test {
 protected:
  void SetUp() override {
    test::proxy_downloads_through(service.proxy_url());
    ASSERT_TRUE(table.load_window(WindowId::main));
    window = table.window(WindowId::main);
    box = window->control<PictureBox>("图片框1");
    ASSERT_NE(box, nullptr);
  }
  void TearDown() override { test::stop_proxying_downloads(); }

  // Clicks a button and returns when its action has returned.
  void click(const char* button) {
    auto* b = window->control<QPushButton>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
  }
  // Renders the box as it is shown and samples its middle pixel, which tests compare with a
  // picture's fill colour or, for an empty box, the Button palette colour.
  QColor centre_colour() { return box->grab().toImage().pixelColor(box->width() / 2, box->height() / 2); }

  LoopbackService service;
  QtWindows table;
  AppWindow* window = nullptr;
  PictureBox* box = nullptr;
};

TEST_F(Actions, EachKindSendsItsUrlAndShowsThePicture) {
  const Bytes picture = png_of(QColor(200, 30, 40));
  service.answer(picture);
  for (std::size_t i = 0; i < kind_cases.size(); ++i) {
    SCOPED_TRACE(kind_cases[i].button);
    // Clearing first means a picture seen after the click can only come from this click, since
    // every kind gets the same answer.
    box->set_picture({});
    click(kind_cases[i].button);
    const auto targets = service.targets();
    // The service keeps targets across iterations, so after the click at index i there are i + 1;
    // after 按钮3 (index 2) there are three.
    ASSERT_EQ(targets.size(), i + 1);
    EXPECT_EQ(targets.back(), kind_cases[i].url);
    EXPECT_EQ(box->get_picture(), picture);
    EXPECT_EQ(centre_colour(), QColor(200, 30, 40));
  }
  // The exchange itself: one HTTP/1.0 GET with the program's agent.
  const std::string head = service.requests().front();
  // rfind from position 0 is a prefix test: the request line must open the head and carry the
  // absolute URL, as requests to a proxy do.
  EXPECT_EQ(head.rfind("GET http://host-b.test:8080/jk/toutu.php?id=&name=" NAME " HTTP/1.0\r\n", 0), 0u) << head;
  EXPECT_NE(head.find("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"), std::string::npos);
}

// Item numbers are the list index plus one: index 5 of 组合框3 goes out as id=6 for 按钮13, index 4 of
// 组合框4 as txt1-5 for 按钮14. Even '_' and '~' in the name are percent-encoded, as %5F and %7E.
TEST_F(Actions, SelectedItemsTravelAsOptionNumbers) {
  service.answer(png_of(Qt::green));
  const std::vector<std::pair<const char*, int>> selections = {
      {"组合框1", 3}, {"组合框2", 2}, {"组合框3", 5}, {"组合框4", 4}, {"组合框5", 2}};
  for (const auto& [list, index] : selections) window->control<QComboBox>(list)->setCurrentIndex(index);
  window->control<QLineEdit>("姓名")->setText("a b_c~");
  for (const char* button : {"按钮8", "按钮10", "按钮12", "按钮13", "按钮14", "按钮15", "按钮16"}) click(button);
  const std::vector<std::string> expected = {
      "http://host-c.test/zb/ly/toutu.php?id=4&name=a%20b%5Fc%7E",
      "http://host-c.test/zb/ym/toutu.php?id=3&name=a%20b%5Fc%7E",
      "http://host-c.test/zb/fc/toutu.php?id=3&name=a%20b%5Fc%7E",
      "http://host-c.test/zb/fc/toutu.php?id=6&name=a%20b%5Fc%7E",
      "http://host-f.test/paper/award/img.php?txt1=txt1-5&txt2=a%20b%5Fc%7E",
      "http://host-b.test:8080/fcz/toutu.php?id=&name=4&name=a%20b%5Fc%7E",
      "http://host-b.test:8080/wjj/toutu.php?id=&name=4&name=a%20b%5Fc%7E",
  };
  // Comparing the whole vector checks both the order and that each of the seven clicks sent
  // exactly one request.
  EXPECT_EQ(service.targets(), expected);
}

TEST_F(Actions, FailedDownloadLeavesTheBoxEmpty) {
  service.answer(png_of(QColor(200, 30, 40)));
  click("按钮4");
  ASSERT_FALSE(box->get_picture().empty());
  const QColor shown = centre_colour();
  service.answer_nothing();
  click("按钮4");
  // The failed download empties the box rather than keeping the earlier picture, and a count of 2
  // shows the failing click still sent its request.
  EXPECT_TRUE(box->get_picture().empty());
  EXPECT_NE(centre_colour(), shown);
  EXPECT_EQ(centre_colour(), QApplication::palette().color(QPalette::Button));
  EXPECT_EQ(service.targets().size(), 2u);
}

// Compares raw request heads, not only targets, so two clicks with unchanged inputs must produce
// identical requests.
TEST_F(Actions, TwoClicksSendTwoIdenticalRequests) {
  service.answer(png_of(Qt::blue));
  click("按钮13");
  click("按钮13");
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], requests[1]);
}

// 按钮17 carries the same caption as 按钮15 in the design but sends nothing; settle lets the loop run
// so a late request would still be counted.
TEST_F(Actions, Button17SendsNothingAndKeepsThePicture) {
  const Bytes picture = png_of(Qt::yellow);
  service.answer(picture);
  click("按钮15");
  click("按钮17");
  settle();
  EXPECT_EQ(service.targets().size(), 1u);
  EXPECT_EQ(box->get_picture(), picture);
}

// With the name cleared its parameter stays in the URL with an empty value, and the other
// parameters are unchanged.
TEST_F(Actions, EmptyNameSendsNothingInItsPlace) {
  service.answer(png_of(Qt::cyan));
  window->control<QLineEdit>("姓名")->clear();
  click("按钮11");
  click("按钮14");
  const std::vector<std::string> expected = {
      "http://host-g.test/php/watermark/airlin.php?str=&floor=5&num=4082617395",
      "http://host-f.test/paper/award/img.php?txt1=txt1-1&txt2=",
  };
  EXPECT_EQ(service.targets(), expected);
}

// The answer comes after 800 ms and the timer fires at 300 ms, so its lambda runs while the click
// on 按钮9 is still inside the action; that it runs at all shows the loop turns during the download.
TEST_F(Actions, CloseDuringADownloadWaitsForTheAction) {
  service.answer(png_of(Qt::magenta));
  service.delay(std::chrono::milliseconds(800));
  bool alive_while_waiting = false;
  bool repainted_while_waiting = false;
  QTimer::singleShot(300, [&] {
    window->close();  // held: the action is running
    alive_while_waiting = table.alive(WindowId::main);
    box->repaint();
    repainted_while_waiting = true;
  });
  click("按钮9");
  EXPECT_TRUE(repainted_while_waiting) << "the loop ran during the download";
  EXPECT_TRUE(alive_while_waiting);
  EXPECT_FALSE(table.alive(WindowId::main)) << "the held close is carried out when the action returns";
}

// A user's click on a control and a user's key, as the window system hands them to the
// control's window.
void user_click(QWidget* control) {
  // Sends the click to the top-level window's QWindow at the control's centre mapped into that
  // window, so it arrives as the window system would deliver it rather than straight to the
  // widget.
  QWidget* top = control->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, control->rect().center()));
}
void user_key(QWidget* window, Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }

// Clicks made during a wait run once it is over, one after the other, in the order made.
TEST_F(Actions, ClicksDuringADownloadRunAfterItInOrder) {
  // The clicks come 200 ms into a 600 ms download; only 按钮9's request may exist by then, and the
  // two held clicks must follow it in the order made.
  service.answer(png_of(Qt::magenta));
  service.delay(std::chrono::milliseconds(600));
  std::size_t requests_during_wait = 0;
  QTimer::singleShot(200, [&] {
    user_click(window->control<QPushButton>("按钮4"));
    user_click(window->control<QPushButton>("按钮13"));
    requests_during_wait = service.targets().size();
  });
  click("按钮9");
  EXPECT_EQ(requests_during_wait, 1u) << "a held click started an action during the wait";
  // Held clicks run from the event loop after click() has returned, so the test waits for them
  // instead of reading at once.
  ASSERT_TRUE(wait_until([&] { return service.targets().size() == 3; }));
  const std::vector<std::string> expected = {kind_cases[7].url, kind_cases[3].url, kind_cases[11].url};
  EXPECT_EQ(service.targets(), expected);
}

// A close request during a download that would last half a minute: the download is cancelled,
// the window goes within a second or two, the loop ends, and the clicks made before the
// request and after it send nothing.
TEST(CloseDuringDownload, EndsTheLoopAtOnceAndDropsHeldClicks) {
  LoopbackService service;
  test::proxy_downloads_through(service.proxy_url());
  service.answer(png_of(Qt::magenta));
  service.delay(std::chrono::seconds(30));

  struct Case {
    const char* name;
    std::function<void(AppWindow*)> request;
  };
  const Case cases[] = {
      {"Escape", [](AppWindow* w) { user_key(w, Qt::Key_Escape); }},
      {"close box", [](AppWindow* w) { w->windowHandle()->close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t requests_before = service.targets().size();
    QtWindows table;
    ASSERT_TRUE(table.load_window(WindowId::main));
    AppWindow* window = table.window(WindowId::main);
    QElapsedTimer since_request;
    bool watchdog_fired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // The watchdog ends the loop with code 1 after 20 s, so a close that never finishes fails the
    // test instead of hanging it.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      watchdog_fired = true;
      QCoreApplication::exit(1);
    });
    watchdog.start(20000);
    // Posted with 0 ms so the click starts inside message_loop, not before it; its action then
    // waits on the 30 s answer.
    QTimer::singleShot(0, [&] { window->control<QPushButton>("按钮9")->click(); });
    // At 500 ms, during the download: a click before the request, the close request itself and a
    // click after; since_request starts just before the request.
    QTimer::singleShot(500, [&] {
      user_click(window->control<QPushButton>("按钮4"));
      since_request.start();
      c.request(window);
      user_click(window->control<QPushButton>("按钮13"));
    });
    table.message_loop();
    const qint64 took = since_request.elapsed();
    EXPECT_FALSE(watchdog_fired);
    EXPECT_LT(took, 3000) << "from the close request to the end of the loop";
    EXPECT_FALSE(table.alive(WindowId::main));
    settle();
    EXPECT_EQ(service.targets().size(), requests_before + 1) << "a held click sent a request";
  }
  test::stop_proxying_downloads();
}

}  // namespace
}  // namespace miaohui
