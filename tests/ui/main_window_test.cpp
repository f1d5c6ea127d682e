#include <QFile>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <memory>

#include "core/domain_collection.h"
#include "tests/support/headless_test_main.h"
#include "tests/support/modal_driver.h"
#include "ui/main.h"
#include "ui/uniform_list_view.h"

// Drives the real window the way a user does: clicks, typed file names.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void FreshWindowShowsEmptyListsAndDefaults();
  void ResizingKeepsPlacesAndWidths();
  void FileDialogsOfferAllFiles();
  void LoadShowsLinesOfTypedFile();
  void CancelledOpenChangesNothing();
  void CollectShowsSortedDomainsAndSavesThem();
  void CancelledSaveKeepsDomainsForNextSave();
  void SecondFileMergesIntoCollectedDomains();
  void MissingFileIsReportedAndListStays();
  void FailedSaveIsReportedAndDomainsStay();
  void SavingOntoAddressFileReplacesIt();

 private:
  QString WriteFile(const QString& name, const QByteArray& bytes) const;
  void Load(const QString& path);
  void CollectAndSave(const QString& path);
  void CollectAndCancel();
  QStringList Rows(const char* list_name) const;
  QPushButton* Button(const char* name) const;

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TForm1> window_;
};

void MainWindowTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  window_ = std::make_unique<TForm1>();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MainWindowTest::cleanup() {
  window_.reset();
  dir_.reset();
}

QString MainWindowTest::WriteFile(const QString& name,
                                  const QByteArray& bytes) const {
  const QString path = dir_->filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return path;
}

namespace {

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

}  // namespace

QPushButton* MainWindowTest::Button(const char* name) const {
  return window_->findChild<QPushButton*>(QString::fromLatin1(name));
}

QStringList MainWindowTest::Rows(const char* list_name) const {
  const QAbstractItemModel* model =
      window_->findChild<UniformListView*>(QString::fromLatin1(list_name))
          ->model();
  QStringList rows;
  for (int row = 0; row < model->rowCount(); ++row) {
    rows << model->index(row, 0).data().toString();
  }
  return rows;
}

void MainWindowTest::Load(const QString& path) {
  test::OnNextModal<QFileDialog>(
      [path](QFileDialog* dialog) { test::TypeFileName(dialog, path); });
  QTest::mouseClick(Button("Button1"), Qt::LeftButton);
}

void MainWindowTest::CollectAndSave(const QString& path) {
  test::OnNextModal<QFileDialog>(
      [path](QFileDialog* dialog) { test::TypeFileName(dialog, path); });
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
}

void MainWindowTest::CollectAndCancel() {
  test::OnNextModal<QFileDialog>(&test::Cancel);
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
}

void MainWindowTest::FreshWindowShowsEmptyListsAndDefaults() {
  QCOMPARE(window_->windowTitle(), QStringLiteral("Form1"));
  QCOMPARE(Button("Button1")->text(), QStringLiteral("laden"));
  QCOMPARE(Button("Button2")->text(), QStringLiteral("Button2"));
  auto* exceptions =
      window_->findChild<QLineEdit*>(QStringLiteral("ausnahmen"));
  QCOMPARE(exceptions->text(), QStringLiteral("example.com gmx.de web.de"));
  QCOMPARE(exceptions->maxLength(), std::numeric_limits<int>::max());
  QCOMPARE(Rows("ListBox1"), QStringList());
  QCOMPARE(Rows("ListBox2"), QStringList());
}

void MainWindowTest::ResizingKeepsPlacesAndWidths() {
  const struct {
    const char* name;
    QRect place;
  } components[] = {
      {"Button1", {630, 25, 75, 25}},
      {"Button2", {635, 55, 75, 25}},
      {"ausnahmen", {660, 105, 521, 21}},
  };
  for (const QSize size :
       {QSize(1286, 627), QSize(500, 300), QSize(1600, 900)}) {
    window_->resize(size);
    QTRY_COMPARE(
        window_->findChild<UniformListView*>(QStringLiteral("ListBox1"))
            ->geometry(),
        QRect(0, 0, 241, size.height()));
    QCOMPARE(window_->findChild<UniformListView*>(QStringLiteral("ListBox2"))
                 ->geometry(),
             QRect(241, 0, 375, size.height()));
    for (const auto& component : components) {
      QCOMPARE(window_->findChild<QWidget*>(QString::fromLatin1(component.name))
                   ->geometry(),
               component.place);
    }
  }
}

void MainWindowTest::FileDialogsOfferAllFiles() {
  auto* open = window_->findChild<QFileDialog*>(QStringLiteral("Open"));
  auto* save = window_->findChild<QFileDialog*>(QStringLiteral("Save"));
  QCOMPARE(open->nameFilters(),
           QStringList{QStringLiteral("Alle Dateien (*)")});
  QCOMPARE(save->nameFilters(),
           QStringList{QStringLiteral("alle Dateien (*)")});
  QVERIFY(save->testOption(QFileDialog::DontConfirmOverwrite));
  QCOMPARE(open->fileMode(), QFileDialog::AnyFile);
  QVERIFY(save->defaultSuffix().isEmpty());
}

void MainWindowTest::LoadShowsLinesOfTypedFile() {
  // No dot in the name: it must be listed and loadable all the same.
  const QString path =
      WriteFile(QStringLiteral("adressen"),
                "Anna <anna@Beispiel.DE>\r\nohne Adresse\r\n\r\nb@x\xE4.de\n");
  Load(path);
  QCOMPARE(Rows("ListBox1"),
           (QStringList{QStringLiteral("Anna <anna@Beispiel.DE>"),
                        QStringLiteral("ohne Adresse"), QString(),
                        QStringLiteral(u"b@x\u00E4.de")}));
  QCOMPARE(Rows("ListBox2"), QStringList());
}

void MainWindowTest::CancelledOpenChangesNothing() {
  const QString path = WriteFile(QStringLiteral("a.txt"), "a@a.de\r\n");
  Load(path);
  QString offered;
  test::OnNextModal<QFileDialog>([&offered](QFileDialog* dialog) {
    offered = dialog->selectedFiles().value(0);
    test::Cancel(dialog);
  });
  QTest::mouseClick(Button("Button1"), Qt::LeftButton);
  QCOMPARE(offered, path);
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@a.de")});
}

void MainWindowTest::CollectShowsSortedDomainsAndSavesThem() {
  Load(WriteFile(
      QStringLiteral("a.txt"),
      "x@Zeta.de\r\ny@gmx.de\r\nkeine\r\nz@alpha.de\r\nw@ZETA.DE\r\n"));
  const QString out = dir_->filePath(QStringLiteral("domains.txt"));
  CollectAndSave(out);
  QCOMPARE(Rows("ListBox2"), (QStringList{QStringLiteral("alpha.de"),
                                          QStringLiteral("zeta.de")}));
  QCOMPARE(ReadFile(out), QByteArray("alpha.de\r\nzeta.de\r\n"));
}

void MainWindowTest::CancelledSaveKeepsDomainsForNextSave() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@f.de\r\n"));
  CollectAndCancel();
  QCOMPARE(Rows("ListBox2"), QStringList{QStringLiteral("f.de")});

  Load(WriteFile(QStringLiteral("empty.txt"), ""));
  const QString out = dir_->filePath(QStringLiteral("domains.txt"));
  CollectAndSave(out);
  QCOMPARE(ReadFile(out), QByteArray("f.de\r\n"));
}

void MainWindowTest::SecondFileMergesIntoCollectedDomains() {
  const QString out = dir_->filePath(QStringLiteral("domains.txt"));
  Load(WriteFile(QStringLiteral("first.txt"), "a@c.de\r\nb@a.de\r\n"));
  CollectAndSave(out);
  Load(WriteFile(QStringLiteral("second.txt"), "c@f.de\r\nd@a.de\r\n"));
  QCOMPARE(Rows("ListBox1"),
           (QStringList{QStringLiteral("c@f.de"), QStringLiteral("d@a.de")}));
  CollectAndSave(out);
  QCOMPARE(ReadFile(out), QByteArray("a.de\r\nc.de\r\nf.de\r\n"));
}

void MainWindowTest::MissingFileIsReportedAndListStays() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@a.de\r\n"));
  const QString missing = dir_->filePath(QStringLiteral("fehlt.txt"));
  test::ShownBox shown;
  test::OnNextModal<QMessageBox>(
      [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  Load(missing);

  QCOMPARE(shown.text,
           QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(missing));
  QCOMPARE(shown.title, QStringLiteral("main_window_test"));
  QCOMPARE(shown.icon, QMessageBox::Critical);
  QCOMPARE(shown.buttons, 1);
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@a.de")});
  QVERIFY(window_->isVisible());
}

void MainWindowTest::FailedSaveIsReportedAndDomainsStay() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@a.de\r\n"));
  test::ShownBox shown;
  test::OnNextModal<QMessageBox>(
      [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  CollectAndSave(QStringLiteral("/dev/full"));
  QCOMPARE(shown.text, QStringLiteral("Stream-Schreibfehler."));
  QCOMPARE(Rows("ListBox2"), QStringList{QStringLiteral("a.de")});
}

void MainWindowTest::SavingOntoAddressFileReplacesIt() {
  const QString path =
      WriteFile(QStringLiteral("a.txt"), "a@f.de\r\nc@d.de\r\n");
  Load(path);
  CollectAndSave(path);
  QCOMPARE(ReadFile(path), QByteArray("d.de\r\nf.de\r\n"));
}

DOMAINSAMMLER_HEADLESS_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
