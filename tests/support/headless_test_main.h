#ifndef DOMAINSAMMLER_TESTS_SUPPORT_HEADLESS_TEST_MAIN_H_
#define DOMAINSAMMLER_TESTS_SUPPORT_HEADLESS_TEST_MAIN_H_

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <memory>

#include "tests/support/desktop_locale.h"
#include "ui/application.h"

namespace test {

// Ends the run when one test function has run for `limit_ms`, naming it:
// ctest's own limit would cut the run off without a word on what hung.
inline void EndHungTests(qint64 limit_ms) {
  struct Watched {
    QByteArray function;
    QElapsedTimer running;
  };
  auto watched = std::make_shared<Watched>();
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [watched, limit_ms] {
    const char* current = QTest::currentTestFunction();
    const QByteArray function = current != nullptr ? current : "";
    if (function != watched->function) {
      watched->function = function;
      watched->running.start();
    } else if (!function.isEmpty() && watched->running.elapsed() > limit_ms) {
      qFatal("%s has run for %lld s: something it waits for never comes",
             function.constData(), limit_ms / 1000);
    }
  });
  timer->start(1000);
}

}  // namespace test

// A main() that runs one Qt test class with the program's own application
// object, in the desktop's locale, headless unless a platform is chosen.
#define DOMAINSAMMLER_HEADLESS_TEST_MAIN(TestClass)       \
  int main(int argc, char** argv) {                       \
    if (!test::AdoptDesktopLocale()) return 1;            \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { \
      qputenv("QT_QPA_PLATFORM", "offscreen");            \
    }                                                     \
    Application application(argc, argv);                  \
    test::EndHungTests(150'000);                          \
    TestClass test_object;                                \
    return QTest::qExec(&test_object, argc, argv);        \
  }

#endif  // DOMAINSAMMLER_TESTS_SUPPORT_HEADLESS_TEST_MAIN_H_
