#include <QObject>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "core/string_list.h"
#include "tests/support/headless_test_main.h"
#include "ui/string_list_model.h"
#include "ui/uniform_list_view.h"

// The uniform list view: every row reachable by scrolling, clicks, keys.
class ListViewTest : public QObject {
  Q_OBJECT

 private slots:
  void ClicksAndKeysReachEveryRow();
};

void ListViewTest::ClicksAndKeysReachEveryRow() {
  core::StringList list;
  for (int i = 0; i < 100000; ++i) list.Add("row " + std::to_string(i));
  StringListModel model(list);
  UniformListView view;
  view.setModel(&model);
  view.resize(200, 130);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  const QModelIndex last = model.index(99999, 0);

  view.scrollTo(last);
  const QRect last_rect = view.visualRect(last);
  QVERIFY(view.viewport()->rect().contains(last_rect));
  QCOMPARE(view.indexAt(last_rect.center()), last);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, last_rect.center());
  QCOMPARE(view.selectionModel()->selectedIndexes(), QModelIndexList{last});

  QTest::keyClick(&view, Qt::Key_Home);
  QCOMPARE(view.currentIndex().row(), 0);
  QCOMPARE(view.verticalScrollBar()->value(), 0);
  QTest::keyClick(&view, Qt::Key_Down);
  QCOMPARE(view.currentIndex().row(), 1);
  QTest::keyClick(&view, Qt::Key_End);
  QCOMPARE(view.currentIndex(), last);
  QCOMPARE(view.selectionModel()->selectedIndexes(), QModelIndexList{last});
}

DOMAINSAMMLER_HEADLESS_TEST_MAIN(ListViewTest)
#include "list_view_test.moc"
