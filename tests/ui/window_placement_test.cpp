/*
 * Table-driven checks of two geometry functions: one fits the window's frame into a screen's
 * available area, the other lays out seven components in a client area. Each _data slot fills rows
 * that the slot of the same name then fetches one at a time.
 */
#include "ui/window_placement.h"

#include <QList>
#include <QObject>
#include <QTest>

#include "tests/support/headless_test_main.h"

// Where the window opens on screens of every size.
class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void FitsDesignedFrameOnScreen_data();
  void FitsDesignedFrameOnScreen();
  void PlacesComponents_data();
  void PlacesComponents();
};

void WindowPlacementTest::FitsDesignedFrameOnScreen_data() {
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QRect>("placed");
  const QRect designed(233, 103, 1302, 654);
  QTest::newRow("full HD: as designed") << QRect(0, 0, 1920, 1050) << designed;
  // The designed right edge, 233 + 1302 = 1535, passes 1366, so left becomes 1366 - 1302 = 64;
  // likewise top becomes 740 - 654 = 86.
  QTest::newRow("1366x768 laptop: moved left")
      << QRect(0, 0, 1366, 740) << QRect(64, 86, 1302, 654);
  QTest::newRow("full HD at 150 %: moved, then shrunk to the width")
      << QRect(0, 0, 1280, 690) << QRect(0, 36, 1280, 654);
  QTest::newRow("small: shrunk to the whole area")
      << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
  // The area starts at 1968, right of the designed 233, so the frame moves there; it ends at 3270,
  // within 3286, and keeps its size.
  QTest::newRow("panel on the left and a second screen's offset")
      << QRect(1920 + 48, 0, 1366 - 48, 768)
      << QRect(1920 + 48, 103, 1302, 654);
}

void WindowPlacementTest::FitsDesignedFrameOnScreen() {
  QFETCH(QRect, available);
  QFETCH(QRect, placed);
  QCOMPARE(FitOnScreen(QRect(233, 103, 1302, 654), available), placed);
}

void WindowPlacementTest::PlacesComponents_data() {
  QTest::addColumn<QSize>("client");
  QTest::addColumn<QList<QRect>>("places");
  QTest::newRow("as designed")
      << QSize(1286, 627)
      << QList<QRect>{{0, 0, 241, 627},    {241, 0, 375, 627},
                      {630, 25, 75, 25},   {635, 55, 75, 25},
                      {660, 105, 521, 21}, {715, 25, 466, 25},
                      {720, 55, 461, 25}};
  // The extra 314 pixels split in proportion to the lists' widths, 123 and 191; the other
  // components shift right by 314 unchanged.
  QTest::newRow("wider: the lists take the difference")
      << QSize(1600, 900)
      << QList<QRect>{{0, 0, 364, 900},    {364, 0, 566, 900},
                      {944, 25, 75, 25},   {949, 55, 75, 25},
                      {974, 105, 521, 21}, {1029, 25, 466, 25},
                      {1034, 55, 461, 25}};
  // The lists stop at 120 and 160, so the fields give way: each ends at 776, 8 pixels short of the
  // client's edge.
  QTest::newRow("800x600 screen: lists at their least, field narrower")
      << QSize(784, 573)
      << QList<QRect>{{0, 0, 120, 573},    {120, 0, 160, 573},
                      {294, 25, 75, 25},   {299, 55, 75, 25},
                      {324, 105, 452, 21}, {379, 25, 397, 25},
                      {384, 55, 392, 25}};
  QTest::newRow("smallest")
      << MinimumClientSize()
      << QList<QRect>{{0, 0, 120, 160},    {120, 0, 160, 160},
                      {294, 25, 75, 25},   {299, 55, 75, 25},
                      {324, 105, 240, 21}, {379, 25, 185, 25},
                      {384, 55, 180, 25}};
}

void WindowPlacementTest::PlacesComponents() {
  QFETCH(QSize, client);
  QFETCH(QList<QRect>, places);
  const ComponentPlaces placed = PlaceComponents(client);
  // The order here must match the rows above. The outer parentheses keep the list's commas from
  // splitting the macro's arguments.
  QCOMPARE((QList<QRect>{placed.addresses, placed.domains, placed.load,
                         placed.collect, placed.exceptions,
                         placed.address_count, placed.domain_count}),
           places);
}

DOMAINSAMMLER_HEADLESS_TEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
