// miaohui-bare-window: the reference the process benchmark measures the program against. The
// least a Qt 6 program does to show a window like the welcome window: 348 x 209, one button and
// one Chinese label, with the toolkit's own defaults for everything else.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("基准窗口"));
  window.setFixedSize(348, 209);
  QLabel label(QStringLiteral("每天更新撸 现金 零食 实物 红包 流量等活动"), &window);
  label.setGeometry(48, 56, 248, 40);
  QPushButton button(QStringLiteral("进入装逼"), &window);
  button.setGeometry(232, 144, 88, 40);
  window.move(50, 50);
  window.show();
  return QApplication::exec();
}
