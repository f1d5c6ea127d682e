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
  void RowsReadWhole_data();
  void RowsReadWhole();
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
    const StringListModel::Change change(model);
    list.Add("c");
    list.Add("d");
  } catch (const core::Failure&) {
  }
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("c"));
  QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

void ModelTest::RowsReadWhole_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("cut_length");
  QTest::addColumn<QString>("shown");
  const QByteArray a254(254, 'a');
  const QString text_a254(254, u'a');
  QTest::newRow("utf-8") << QByteArray("J\xC3\xBCrgen@m\xC3\xBCller.de") << 0
                         << QStringLiteral(u"Jürgen@müller.de");
  QTest::newRow("windows-1252") << QByteArray("\xE4\xF6\xFC@\xDF.de\x80") << 0
                                << QStringLiteral(u"äöü@ß.de€");
  QTest::newRow("last byte ß") << QByteArray("info@gruss.de Gru\xDF") << 0
                               << QStringLiteral(u"info@gruss.de Gruß");
  QTest::newRow("last byte ä")
      << QByteArray("x@dom\xE4") << 255 << QStringLiteral(u"x@domä");
  QTest::newRow("domain cut inside ü")
      << a254 + "\xC3" << 255 << text_a254 + QChar::ReplacementCharacter;
  QTest::newRow("domain cut inside €")
      << QByteArray(253, 'a') + "\xE2\x82" << 255
      << QString(253, u'a') + QChar::ReplacementCharacter;
  QTest::newRow("address line of that length")
      << a254 + "\xC3" << 0 << text_a254 + QStringLiteral(u"Ã");
  QTest::newRow("windows-1252 domain of that length")
      << "\xE4" + QByteArray(253, 'a') + "\xDF" << 255
      << QStringLiteral(u"ä") + QString(253, u'a') + QStringLiteral(u"ß");
  QTest::newRow("long row")
      << QByteArray(5000, 'x') << 0 << QString(4096, u'x') + QChar(0x2026);
  QTest::newRow("long row cut inside ü")
      << QByteArray(4095, 'x') + "\xC3\xBC" << 0
      << QString(4095, u'x') + QChar(0x2026);
}

// Every byte shows: a row that is not wholly UTF-8 reads as Windows-1252,
// and a cut one marks where it was cut.
void ModelTest::RowsReadWhole() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, cut_length);
  QFETCH(QString, shown);
  core::StringList list;
  list.Add(bytes.toStdString());
  const StringListModel model(list, static_cast<std::size_t>(cut_length));
  QCOMPARE(model.index(0, 0).data().toString(), shown);
}

DOMAINSAMMLER_HEADLESS_TEST_MAIN(ModelTest)
#include "model_test.moc"
