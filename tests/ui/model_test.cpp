/*
 * Checks that rows stay consistent while a sorted list changes beneath its model. Each batch of
 * additions runs inside the scope of a Change, and the tester watches the model's signals
 * throughout.
 */
#include <QAbstractItemModelTester>
#include <QObject>
#include <QTest>

#include "core/failure.h"
#include "tests/support/headless_test_main.h"
#include "ui/string_list_model.h"

// The list model under QAbstractItemModelTester.
class ModelTest : public QObject {
  Q_OBJECT

 private slots:
  void ModelPassesItemModelTesterThroughChanges();
};

void ModelTest::ModelPassesItemModelTesterThroughChanges() {
  core::StringList list(core::StringList::Order::kSorted, 3);
  StringListModel model(list);
  QAbstractItemModelTester tester(
      &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  {
    const StringListModel::Change change(model);
    list.Add("b");
    list.Add("a");
  }
  QCOMPARE(model.rowCount(), 2);
  QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("a"));
  try {
    // Two of the three places are taken, so "c" fits and "d" is one too many. Unwinding destroys
    // change before the handler runs, so the row count is read after the scope has closed.
    const StringListModel::Change change(model);
    list.Add("c");
    list.Add("d");
  } catch (const core::Failure&) {
  }
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("c"));
  QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

DOMAINSAMMLER_HEADLESS_TEST_MAIN(ModelTest)
#include "model_test.moc"
