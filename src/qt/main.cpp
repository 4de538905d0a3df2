#include <QApplication>

#include "qt/fatal_error.h"
#include "qt/startup.h"

int main(int argc, char** argv) {
  miaohui::set_fatal_error_report(&miaohui::fatal_error_box());
  miaohui::enter_executable_folder();
  QApplication app(argc, argv);
  miaohui::apply_application_settings();
  return miaohui::run_program();
}
