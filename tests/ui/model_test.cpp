#include "tests/ui/model_test.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include "core/failure.h"
#include "ui/application_title.h"
#include "ui/string_list_model.h"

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
    const StringListModel::Change change(model);
    list.Add("c");
    list.Add("d");
  } catch (const core::Failure&) {
  }
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("c"));
  QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

void ModelTest::ModelShowsBytesAsLatin1() {
  core::StringList list;
  list.Add("\xE4\xF6\xFC@\xDF.de");
  const StringListModel model(list);
  QCOMPARE(model.index(0, 0).data().toString(),
           QStringLiteral(u"\u00E4\u00F6\u00FC@\u00DF.de"));
}

void ModelTest::ApplicationTitleFollowsExecutableName_data() {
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

void ModelTest::ApplicationTitleFollowsExecutableName() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(ApplicationTitle(path), title);
}
