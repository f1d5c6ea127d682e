#ifndef DOMAINSAMMLER_TESTS_SUPPORT_HEADLESS_TEST_MAIN_H_
#define DOMAINSAMMLER_TESTS_SUPPORT_HEADLESS_TEST_MAIN_H_

#include <QTest>

#include "ui/application.h"

// A main() that runs one Qt test class with the program's own application
// object, headless unless a platform is chosen.
#define DOMAINSAMMLER_HEADLESS_TEST_MAIN(TestClass)       \
  int main(int argc, char** argv) {                       \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { \
      qputenv("QT_QPA_PLATFORM", "offscreen");            \
    }                                                     \
    Application application(argc, argv);                  \
    TestClass test_object;                                \
    return QTest::qExec(&test_object, argc, argv);        \
  }

#endif  // DOMAINSAMMLER_TESTS_SUPPORT_HEADLESS_TEST_MAIN_H_
