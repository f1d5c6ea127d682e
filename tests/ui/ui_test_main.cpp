// Runs the window tests headless unless a platform is chosen.

#include <QTest>

#include "tests/ui/list_view_test.h"
#include "tests/ui/main_window_test.h"
#include "tests/ui/model_test.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    // Must precede the application object, because Qt picks its platform plugin while constructing
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  Application application(argc, argv);
  int failed = 0;
  ModelTest model_test;
  failed += QTest::qExec(&model_test, argc, argv);
  ListViewTest list_view_test;
  failed += QTest::qExec(&list_view_test, argc, argv);
  MainWindowTest window_test;
  failed += QTest::qExec(&window_test, argc, argv);
  // Each qExec adds its count of failures; folding the sum to 1 avoids exit codes that wrap to
  // zero.
  return failed == 0 ? 0 : 1;
}
