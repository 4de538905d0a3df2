/*
 * Starts the Qt program: it installs the fatal-error report first, so start-up failures are
 * reported, then creates the application.
 */
#include <QApplication>

#include "qt/fatal_error.h"
#include "qt/startup.h"

int main(int argc, char** argv) {
  miaohui::set_fatal_error_report(&miaohui::qt::fatal_error_box());
  miaohui::qt::enter_executable_folder();
  QApplication app(argc, argv);
  miaohui::qt::apply_application_settings();
  return miaohui::qt::run_program();
}
