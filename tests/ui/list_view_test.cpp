/*
 * Checks UniformListView over a StringListModel in three ways: by mouse and keys on 100,000 rows,
 * through the accessibility interface a screen reader uses, and by counting text requests on a
 * million rows. Each test fills a core::StringList, wraps it in a model and shows the view through
 * ShowWith(), since rectangles and clicks mean something only once the window is exposed. List,
 * model and view are locals declared in that order, so the view goes first and the list last.
 */
#include <QAccessible>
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
  void ScreenReaderSeesRowsAsListItems();
  void LongListMakesRowsOnlyWhenAsked();
};

namespace {

// Shows `view` over `model` in a window about ten rows high.
bool ShowWith(UniformListView& view, StringListModel& model) {
  view.setModel(&model);
  view.resize(200, 130);
  view.show();
  return QTest::qWaitForWindowExposed(&view);
}

}  // namespace

void ListViewTest::ClicksAndKeysReachEveryRow() {
  core::StringList list;
  for (int i = 0; i < 100000; ++i) list.Add("row " + std::to_string(i));
  StringListModel model(list);
  UniformListView view;
  QVERIFY(ShowWith(view, model));
  const QModelIndex last = model.index(99999, 0);

  // Scrolling comes first because the click is aimed at the row's rectangle, which has to lie
  // inside the viewport. indexAt() then checks the way back from point to row.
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

void ListViewTest::ScreenReaderSeesRowsAsListItems() {
  // Added out of order on purpose: sorted, the rows are a.de, b.de, müller.de, so child 1 further
  // down is b.de.
  core::StringList list(core::StringList::Order::kSorted);
  for (const char* entry : {"b.de", "m\xC3\xBCller.de", "a.de"})
    list.Add(entry);
  StringListModel model(list);
  UniformListView view;
  QVERIFY(ShowWith(view, model));

  QAccessibleInterface* view_item =
      QAccessible::queryAccessibleInterface(&view);
  QVERIFY(view_item != nullptr);
  QCOMPARE(view_item->role(), QAccessible::List);
  QCOMPARE(view_item->childCount(), 3);
  QStringList names;
  for (int row = 0; row < view_item->childCount(); ++row) {
    QAccessibleInterface* item = view_item->child(row);
    QCOMPARE(item->role(), QAccessible::ListItem);
    QCOMPARE(item->parent(), view_item);
    QCOMPARE(view_item->indexOfChild(item), row);
    QCOMPARE(view_item->child(row), item);  // made once, then kept
    names << item->text(QAccessible::Name);
  }
  QCOMPARE(names, (QStringList{QStringLiteral("a.de"), QStringLiteral("b.de"),
                               QStringLiteral(u"müller.de")}));

  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    view.visualRect(model.index(1, 0)).center());
  QAccessibleInterface* second = view_item->child(1);
  QVERIFY(second->state().selected);
  QVERIFY(!view_item->child(0)->state().selected);
  // childAt() takes screen coordinates, the same ones rect() returns, so the centre of an item
  // must lead back to that item.
  QCOMPARE(view_item->childAt(second->rect().center().x(),
                              second->rect().center().y()),
           second);
  QCOMPARE(view_item->focusChild(), second);
}

namespace {

// Counts the rows whose text the view or a screen reader asks for.
class CountingModel : public StringListModel {
 public:
  using StringListModel::StringListModel;
  QVariant data(const QModelIndex& index, int role) const override {
    // Other roles, such as fonts or colours, are passed on uncounted, since the test limits the
    // requests for text alone.
    if (role == Qt::DisplayRole) ++asked;
    return StringListModel::data(index, role);
  }
  // Mutable because data() is const in the model interface.
  mutable int asked = 0;
};

}  // namespace

// Rows are asked for one by one; a long list costs nothing until read.
void ListViewTest::LongListMakesRowsOnlyWhenAsked() {
  core::StringList list;
  for (int i = 0; i < 1'000'000; ++i) list.Add("row " + std::to_string(i));
  CountingModel model(list);
  UniformListView view;
  QVERIFY(ShowWith(view, model));
  QAccessibleInterface* view_item =
      QAccessible::queryAccessibleInterface(&view);
  QCOMPARE(view_item->childCount(), 1'000'000);
  QCOMPARE(view_item->child(999'999)->text(QAccessible::Name),
           QStringLiteral("row 999999"));
  // Valid children run from 0 to 999,999; the index one past the end gives null, not an empty
  // item.
  QVERIFY(view_item->child(1'000'000) == nullptr);
  // The rows on screen and the one read, not a million.
  QVERIFY2(model.asked < 1000, std::to_string(model.asked).c_str());
}

DOMAINSAMMLER_HEADLESS_TEST_MAIN(ListViewTest)
#include "list_view_test.moc"
