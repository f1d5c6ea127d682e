/*
 * Checks ApplicationTitle() against a table of executable paths. The folder and all from the first
 * dot on are cut off, and a name in capitals keeps just its first one: "/a/DOMAIN.Sammler.bin"
 * gives "Domain".
 */
#include "ui/application_title.h"

#include <QObject>
#include <QTest>

#include "tests/support/headless_test_main.h"

// The caption of the task-bar entry and failure boxes.
class ApplicationTitleTest : public QObject {
  Q_OBJECT

 private slots:
  void FollowsExecutableName_data();
  void FollowsExecutableName();
};

// Qt Test calls this first, then runs FollowsExecutableName() once for each of the five rows.
void ApplicationTitleTest::FollowsExecutableName_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("plain") << "/usr/bin/domainsammler"
                         << "domainsammler";
  QTest::newRow("extension") << "/opt/Project1.exe"
                             << "Project1";
  QTest::newRow("first dot") << "/a/DOMAIN.Sammler.bin"
                             << "Domain";
  QTest::newRow("no folder") << "XY"
                             << "Xy";
  QTest::newRow("non-ASCII")
      << QStringLiteral(u"/a/\u00C4RGER") << QStringLiteral(u"\u00C4rger");
}

void ApplicationTitleTest::FollowsExecutableName() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(ApplicationTitle(path), title);
}

DOMAINSAMMLER_HEADLESS_TEST_MAIN(ApplicationTitleTest)
#include "application_title_test.moc"
