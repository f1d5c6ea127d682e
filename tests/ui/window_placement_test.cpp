#include "ui/window_placement.h"

#include <QObject>
#include <QTest>

#include "tests/support/headless_test_main.h"

// Where the window opens on screens of every size.
class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void FitsDesignedFrameOnScreen_data();
  void FitsDesignedFrameOnScreen();
};

void WindowPlacementTest::FitsDesignedFrameOnScreen_data() {
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QRect>("placed");
  const QRect designed(233, 103, 1302, 654);
  QTest::newRow("full HD: as designed") << QRect(0, 0, 1920, 1050) << designed;
  QTest::newRow("1366x768 laptop: moved left")
      << QRect(0, 0, 1366, 740) << QRect(64, 86, 1302, 654);
  QTest::newRow("full HD at 150 %: moved, then shrunk to the width")
      << QRect(0, 0, 1280, 690) << QRect(0, 36, 1280, 654);
  QTest::newRow("small: shrunk to the whole area")
      << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
  QTest::newRow("panel on the left and a second screen's offset")
      << QRect(1920 + 48, 0, 1366 - 48, 768)
      << QRect(1920 + 48, 103, 1302, 654);
}

void WindowPlacementTest::FitsDesignedFrameOnScreen() {
  QFETCH(QRect, available);
  QFETCH(QRect, placed);
  QCOMPARE(FitOnScreen(QRect(233, 103, 1302, 654), available), placed);
}

DOMAINSAMMLER_HEADLESS_TEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
