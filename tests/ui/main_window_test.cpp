#include "ui/main_window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QObject>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <semaphore>
#include <system_error>
#include <thread>
#include <utility>

#include "core/domain_collection.h"
#include "tests/support/headless_test_main.h"
#include "tests/support/modal_driver.h"
#include "ui/single_instance.h"
#include "ui/string_list_model.h"
#include "ui/uniform_list_view.h"
#include "window/work_runner.h"

// Drives the real window the way a user does: clicks, typed file names.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs the private slots as tests, apart from init() and cleanup(), which it calls
  // around each test, and those ending in _data, which supply the rows for the slot of the same
  // name.
  void init();
  void cleanup();

  void FreshWindowShowsEmptyListsAndDefaults();
  void DesignedSizeKeepsDesignedPlaces();
  void ResizingKeepsCommandsWhole();
  void FileDialogsOfferAllFiles();
  void SaveAsksBeforeItReplacesAFile();
  void SaveOntoTheLoadedAddressFileAsksAgain();
  void LoadShowsLinesOfTypedFile();
  void CancelledOpenChangesNothing();
  void CollectShowsSortedDomainsAndSavesThem();
  void ContextMenusOfferWhatEachListTakes();
  void CancelledSaveKeepsDomainsForNextSave();
  void SecondFileMergesIntoCollectedDomains();
  void MissingFileIsReportedAndListStays();
  void WorkbookLoadsAsItsRows();
  void FailedSaveIsReportedAndDomainsStay();
  void SavingOntoAddressFileReplacesIt();
  void NoPopupOutlivesTheFileDialog();
  void RowsReadAsUtf8OrWindows1252();
  void ExceptionsCoverBothEncodings();
  void StoppedLoadKeepsAddressList();
  void StoppedRunAddsNothingAndSavesNothing();
  void ClosingDuringWorkEndsTheProgram();
  void DroppedFileLoadsLikeLaden();
  void DropsOfSeveralFilesLoadTogether();
  void DroppedFolderIsNamedInABox();
  void EnterPressesTheFocusedButton_data();
  void EnterPressesTheFocusedButton();
  void ClosingDuringProgressStopsIt();
  void ProgressDialogIsNamed();
  void ProgressCountsBytesReadInGerman();
  void LongFileNameShowsWholeInItsBox();
  void PipeWithoutReaderIsRefusedAtOnce();
  void ReaderLeavingDuringSaveGivesStreamError();
  void SessionEndStopsAStalledSave();
  void ThreadThatCannotStartGivesBox();
  void CopyTakesSelectedRowsInOrder();
  void StoppedCopyLeavesClipboardAsItWas();
  void PasteReplacesAddressesAsALoadWould_data();
  void PasteReplacesAddressesAsALoadWould();
  void PasteWhileWorkRunsIsIgnored();
  void CountsFollowEveryChange();
  void ShortcutsRunTheCommands();
  void FileNamedAtStartLoads();
  void LaterStartsHandTheirFilesToTheWindow();
  void TypingFindsRows();
  void CheckBoxesStartOffWithTooltipsAndKeys();
  void AddressModeCountsAndSavesForSpreadsheets();
  void FreeMailIsLeftOut();
  void SubdomainsAreGrouped();
  void Utf16FileLoadsInAddressModeOrIsNamed();

 private:
  // The helpers stand outside the slots section, as Qt Test would otherwise take those without
  // parameters for tests.
  QString WriteFile(const QString& name, const QByteArray& bytes) const;
  void Load(const QString& path);
  // Drags the file `path` onto the window and drops it there.
  void Drop(const QString& path);
  void CollectAndSave(const QString& path);
  // As CollectAndSave(), onto a file that exists: "Ja" to the dialog's
  // question whether to replace it, then `after`.
  void CollectAndReplace(const QString& path, std::function<void()> after = {});
  void CollectAndCancel();
  QStringList Rows(const char* list_name) const;
  QPushButton* Button(const char* name) const;

  // Declared before window_, so that even without cleanup() the window is destroyed before the
  // folder that holds its files.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<MainWindow> window_;
};

// A failed check in here makes Qt Test skip the test function, so the tests can rely on an exposed
// window and need not check for it.
void MainWindowTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  window_ = std::make_unique<MainWindow>();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Runs after a failed test as well. The watchers go first, since their actions may refer to the
// window or to locals of the test that has just ended; then the window, then its folder.
void MainWindowTest::cleanup() {
  test::StopWatchingDialogs();
  window_.reset();
  dir_.reset();
}

// Writes the bytes untouched, with no translation of line ends, and replaces an earlier file of
// that name. The path comes back even if the file could not be written; the test then fails on
// what the window shows.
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

// Names `path` in the dialog and presses Enter once.
void NameAndEnter(QFileDialog* dialog, const QString& path) {
  // Unlike test::TypeFileName(), this sends no second Enter when the dialog stays open. After
  // "Nein" the dialog is meant to stay, and another Enter would bring the question up again with
  // nobody waiting to answer it.
  auto* name_field =
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  name_field->setFocus();
  name_field->setText(path);
  QTest::keyClick(name_field, Qt::Key_Return);
}

// Answers the next message box with `answer`, noting its text in `asked`;
// then runs `after`.
void AnswerBox(QStringList& asked, QMessageBox::StandardButton answer,
               std::function<void()> after = {}) {
  // `asked` is held by reference until the box comes, so it must live that long; `answer` and
  // `after` are copied. `after` runs once the click has closed the box, so a watcher it sets waits
  // for the following box and not for this one.
  test::OnNextDialog<QMessageBox>([&asked, answer, after](QMessageBox* box) {
    asked << box->text();
    QTest::mouseClick(box->button(answer), Qt::LeftButton);
    if (after) after();
  });
}

}  // namespace

QPushButton* MainWindowTest::Button(const char* name) const {
  return window_->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Reads through the model, so the result covers rows scrolled out of sight too. An unknown
// `list_name` is not caught here: the name must be that of a UniformListView in the window.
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

// Sends the enter and the drop straight to the window, without a real drag. QVERIFY leaves only
// this helper when the enter is refused, so the caller runs on in a test already marked as failed.
// Callers poll with QTRY_COMPARE, as the file need not be loaded when this returns.
void MainWindowTest::Drop(const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPoint middle = window_->rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(window_.get(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(window_.get(), &drop);
}

// The watcher has to be set before the click, which does not return until the dialog has closed
// and the load is over. A test that expects a failure box sets a watcher of its own for it
// beforehand; the two wait side by side for different dialog types.
void MainWindowTest::Load(const QString& path) {
  test::OnNextDialog<QFileDialog>(
      [path](QFileDialog* dialog) { test::TypeFileName(dialog, path); });
  QTest::mouseClick(Button("Button1"), Qt::LeftButton);
}

// For a `path` that does not exist yet: an existing file brings up the question whether to replace
// it, which nothing here answers.
void MainWindowTest::CollectAndSave(const QString& path) {
  test::OnNextDialog<QFileDialog>(
      [path](QFileDialog* dialog) { test::TypeFileName(dialog, path); });
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
}

// The watcher for the question is set just before Enter, from inside the file dialog's action.
// `asked` can be a local there because the question is answered before TypeFileName() returns.
// `after` is the place to set a watcher for a further box, which would otherwise catch the
// question itself.
void MainWindowTest::CollectAndReplace(const QString& path,
                                       std::function<void()> after) {
  test::OnNextDialog<QFileDialog>([path, after](QFileDialog* dialog) {
    QStringList asked;
    test::TypeFileName(dialog, path, [&asked, after] {
      AnswerBox(asked, QMessageBox::Yes, after);
    });
  });
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
}

// Collecting comes before the save dialog, so this fills ListBox2 without writing a file.
void MainWindowTest::CollectAndCancel() {
  test::OnNextDialog<QFileDialog>(&test::Cancel);
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
}

void MainWindowTest::FreshWindowShowsEmptyListsAndDefaults() {
  QCOMPARE(window_->windowTitle(), QStringLiteral("Form1"));
  QCOMPARE(Button("Button1")->text(), QStringLiteral("laden"));
  QCOMPARE(Button("Button2")->text(), QStringLiteral("Button2"));
  auto* exceptions =
      window_->findChild<QLineEdit*>(QStringLiteral("ausnahmen"));
  QCOMPARE(exceptions->text(), QStringLiteral("example.com gmx.de web.de"));
  // A QLineEdit stops at 32,767 characters unless told otherwise, which would cut a long list of
  // exceptions short.
  QCOMPARE(exceptions->maxLength(), std::numeric_limits<int>::max());
  QCOMPARE(Rows("ListBox1"), QStringList());
  QCOMPARE(Rows("ListBox2"), QStringList());
}

void MainWindowTest::DesignedSizeKeepsDesignedPlaces() {
  window_->resize(1286, 627);
  // The places follow from each other: ListBox1 covers x 0 to 240, ListBox2 starts at 241 and with
  // its width of 375 ends at 615, and the commands begin to the right of that, at 630.
  const struct {
    const char* name;
    QRect place;
  } components[] = {
      {"ListBox1", {0, 0, 241, 627}},     {"ListBox2", {241, 0, 375, 627}},
      {"Button1", {630, 25, 75, 25}},     {"Button2", {635, 55, 75, 25}},
      {"ausnahmen", {660, 105, 521, 21}},
  };
  for (const auto& component : components) {
    QTRY_COMPARE(
        window_->findChild<QWidget*>(QString::fromLatin1(component.name))
            ->geometry(),
        component.place);
  }
}

// However the window is sized, the lists fill its height side by side and
// every command stays whole inside it.
void MainWindowTest::ResizingKeepsCommandsWhole() {
  for (const QSize size :
       {QSize(1600, 900), QSize(784, 573), QSize(500, 300), QSize(100, 100)}) {
    window_->resize(size);
    // The last size lies below the window's minimum. expandedTo() takes the larger value for width
    // and height separately, so the expected size is then the minimum itself.
    QTRY_COMPARE(window_->size(), size.expandedTo(window_->minimumSize()));
    const QRect client = window_->rect();
    const QRect addresses =
        window_->findChild<QWidget*>("ListBox1")->geometry();
    const QRect domains = window_->findChild<QWidget*>("ListBox2")->geometry();
    QCOMPARE(addresses.topLeft(), QPoint(0, 0));
    QCOMPARE(addresses.height(), client.height());
    // QRect counts its right edge as the last pixel inside: a list at x 0 with width 241 has its
    // right edge at 240, and one more pixel is where its neighbour starts.
    QCOMPARE(domains.topLeft(), addresses.topRight() + QPoint(1, 0));
    QCOMPARE(domains.height(), client.height());
    for (const char* name : {"Button1", "Button2", "ausnahmen"}) {
      const QRect place = window_->findChild<QWidget*>(name)->geometry();
      QVERIFY2(client.contains(place) && place.left() > domains.right(), name);
    }
    QVERIFY(window_->findChild<QWidget*>("ausnahmen")->width() >= 240);
  }
}

void MainWindowTest::FileDialogsOfferAllFiles() {
  struct Shown {
    QString name;
    QStringList filters;
    bool asks_overwrite = true;
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
    QString suffix;
    QSize size;
    QString cancel;
  };
  auto read_and_cancel = [](Shown& shown) {
    test::OnNextDialog<QFileDialog>([&shown](QFileDialog* dialog) {
      // The braces fill Shown in the order of its fields, so a new field there needs its value at
      // the same place here. All of it is read before Cancel(), while the dialog is still open.
      shown = {dialog->objectName(),
               dialog->nameFilters(),
               !dialog->testOption(QFileDialog::DontConfirmOverwrite),
               dialog->fileMode(),
               dialog->defaultSuffix(),
               dialog->size(),
               dialog->findChild<QDialogButtonBox*>()
                   ->button(QDialogButtonBox::Cancel)
                   ->text()};
      test::Cancel(dialog);
    });
  };
  Shown open;
  read_and_cancel(open);
  QTest::mouseClick(Button("Button1"), Qt::LeftButton);
  Shown save;
  read_and_cancel(save);
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);

  QCOMPARE(open.name, QStringLiteral("Open"));
  QCOMPARE(
      open.filters,
      (QStringList{QStringLiteral("Alle Dateien (*)"),
                   QStringLiteral("Tabellen (*.xlsx;*.ods) (*.xlsx *.ods)")}));
  // With ExistingFile the dialog itself would turn away the name of a missing file; AnyFile lets
  // it through, so that the program can report it in its own box.
  QCOMPARE(open.mode, QFileDialog::AnyFile);
  // German whatever the desktop's language.
  QCOMPARE(open.cancel, QStringLiteral("Abbrechen"));
  QCOMPARE(save.name, QStringLiteral("Save"));
  QCOMPARE(save.filters,
           (QStringList{QStringLiteral("alle Dateien (*)"),
                        QStringLiteral(
                            "Domains mit Anzahl für Excel (*.csv) (*.csv)")}));
  QVERIFY(save.asks_overwrite);
  // With a default suffix, the dialog would add it to a name typed without one.
  QVERIFY(save.suffix.isEmpty());
  // Wide enough that the columns read in full, where the screen allows.
  const QSize screen = window_->screen()->availableSize();
  // The smaller of the two values counts: on a screen 800 pixels wide the dialog must fill 800, on
  // one 1920 wide it needs at least 900.
  QVERIFY(open.size.width() >= std::min(900, screen.width()));
  QVERIFY(open.size.height() >= std::min(500, screen.height()));
}

// The dialog asks before a save replaces a file, also one named by the
// extension that the spreadsheet filter adds; "Nein" keeps the file and
// the dialog.
void MainWindowTest::SaveAsksBeforeItReplacesAFile() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@firma.de\n"));
  const QString existing = WriteFile(QStringLiteral("domains.csv"), "alt\r\n");
  QStringList asked;
  bool stayed = false;
  QByteArray kept;
  test::OnNextDialog<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    // Typed without the extension, so the question has to be about "domains.csv", the name after
    // the filter's extension is added, and not about "domains", which does not exist.
    const QString typed = dir_->filePath(QStringLiteral("domains"));
    // Each answer is queued before the Enter that brings its question. Whether the dialog stayed
    // and what the file holds are noted between the two rounds, because the second one replaces
    // the file.
    AnswerBox(asked, QMessageBox::No);
    NameAndEnter(dialog, typed);
    stayed = dialog->isVisible();
    kept = ReadFile(existing);
    AnswerBox(asked, QMessageBox::Yes);
    NameAndEnter(dialog, typed);
  });
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
  QCOMPARE(asked.size(), 2);
  QVERIFY2(asked.at(0).contains(QStringLiteral("domains.csv")),
           qPrintable(asked.at(0)));
  QVERIFY(stayed);
  QCOMPARE(kept, QByteArray("alt\r\n"));
  // The saved file starts with the UTF-8 byte order mark. The literal is split after it because
  // the D of "Domain" would otherwise be read as one more hex digit of \xBF.
  QCOMPARE(ReadFile(existing), QByteArray("\xEF\xBB\xBF"
                                          "Domain;Anzahl\r\nfirma.de;1\r\n"));
}

// Saving onto the file the addresses came from asks once more, naming it
// so; "Nein" opens the dialog again.
void MainWindowTest::SaveOntoTheLoadedAddressFileAsksAgain() {
  const QString addresses = WriteFile(QStringLiteral("a.txt"), "a@firma.de\n");
  Load(addresses);
  QStringList asked;
  bool asked_again = false;
  // The watchers are nested so that each is set only when the box before it has been answered:
  // "Ja" to replacing the file, "Nein" to replacing the loaded addresses, then Cancel in the
  // dialog that opens again. Set side by side, both box watchers could act on the first box.
  test::OnNextDialog<QFileDialog>([&](QFileDialog* dialog) {
    AnswerBox(asked, QMessageBox::Yes, [&] {
      AnswerBox(asked, QMessageBox::No, [&] {
        test::OnNextDialog<QFileDialog>([&](QFileDialog* again) {
          asked_again = true;
          test::Cancel(again);
        });
      });
    });
    NameAndEnter(dialog, addresses);
  });
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
  QCOMPARE(asked.size(), 2);
  QCOMPARE(asked.at(1),
           QStringLiteral("Datei %1 ist die geladene Adressdatei.\nMöchten Sie "
                          "sie durch die Domains ersetzen?")
               .arg(addresses));
  QVERIFY(asked_again);
  QCOMPARE(ReadFile(addresses), QByteArray("a@firma.de\n"));
}

void MainWindowTest::LoadShowsLinesOfTypedFile() {
  // No dot in the name: it must be listed and loadable all the same.
  const QString path =
      WriteFile(QStringLiteral("adressen"),
                "Anna <anna@Beispiel.DE>\r\nohne Adresse\r\n\r\nb@x\xE4.de\n");
  Load(path);
  // Four rows from four line ends: CR LF and a bare LF both end a row, the empty line counts as
  // one, and the final LF adds none. \xE4 alone is not valid UTF-8, so that row is read as
  // Windows-1252 and shows an ä.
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
  test::OnNextDialog<QFileDialog>([&offered](QFileDialog* dialog) {
    // The dialog opens again with the file loaded last already selected; this is read before
    // Cancel() closes it.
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
  // A row's tooltip says what its count means.
  const QAbstractItemModel* domains =
      window_->findChild<QAbstractItemView*>(QStringLiteral("ListBox2"))
          ->model();
  QVERIFY(domains->index(0, 0)
              .data(Qt::ToolTipRole)
              .toString()
              .contains(QStringLiteral("Jede geladene Liste zählt einmal")));
}

// Each list's context menu offers what it takes; "Alles auswählen" selects
// every row.
void MainWindowTest::ContextMenusOfferWhatEachListTakes() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@b.de\r\nc@d.de\r\n"));
  const struct {
    const char* view;
    QStringList offered;  // "!" after an entry that is greyed
  } rows[] = {
      {"ListBox1",
       {QStringLiteral("Kopieren!"), QStringLiteral("Einfügen"),
        QStringLiteral("Alles auswählen")}},
      {"ListBox2",
       {QStringLiteral("Kopieren!"), QStringLiteral("Alles auswählen!")}},
  };
  for (const auto& row : rows) {
    auto* view = window_->findChild<QAbstractItemView*>(row.view);
    QStringList offered;
    test::OnNextDialog<QMenu>([&offered](QMenu* menu) {
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        offered << action->text() + (action->isEnabled() ? "" : "!");
        if (action->text() == QStringLiteral("Alles auswählen")) {
          action->trigger();
        }
      }
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            view->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view, &event);
    QCOMPARE(offered, row.offered);
  }
  QCOMPARE(window_->findChild<QAbstractItemView*>("ListBox1")
               ->selectionModel()
               ->selectedRows()
               .size(),
           2);
}

void MainWindowTest::CancelledSaveKeepsDomainsForNextSave() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@f.de\r\n"));
  CollectAndCancel();
  QCOMPARE(Rows("ListBox2"), QStringList{QStringLiteral("f.de")});

  // The empty file clears the address list, so the f.de saved next can only come from the domains
  // kept after the cancelled save.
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
  // The first save has made the file, so this one is asked about replacing it. The collected c.de
  // and a.de meet f.de and a.de, which gives three domains, with a.de once.
  CollectAndReplace(out);
  QCOMPARE(ReadFile(out), QByteArray("a.de\r\nc.de\r\nf.de\r\n"));
}

void MainWindowTest::MissingFileIsReportedAndListStays() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@a.de\r\n"));
  const QString missing = dir_->filePath(QStringLiteral("fehlt.txt"));
  test::ShownBox shown;
  // Set before Load(), whose click does not return until this box has been confirmed; `shown` is
  // filled by the time it does.
  test::OnNextDialog<QMessageBox>(
      [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  Load(missing);

  QCOMPARE(shown.text,
           QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(missing));
  // The caption is taken from the name of the executable, so it changes when the test program is
  // renamed.
  QCOMPARE(shown.title, QStringLiteral("main_window_test"));
  QCOMPARE(shown.icon, QMessageBox::Critical);
  QCOMPARE(shown.buttons, 1);
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@a.de")});
  QVERIFY(window_->isVisible());
}

// A workbook through "laden" shows its rows, cells joined by tabs; one
// that cannot be read is named with what to do, and the list stays.
void MainWindowTest::WorkbookLoadsAsItsRows() {
  const QString workbooks = QStringLiteral(DOMAINSAMMLER_TEST_WORKBOOKS);
  Load(workbooks + QStringLiteral("/ods.ods"));
  // value(1) gives an empty string when there is no second row, so a failed load ends in a failed
  // comparison and not in a crash. The three blanks inside the cell are kept, and the tab marks
  // the next cell.
  QCOMPARE(Rows("ListBox1").value(1),
           QStringLiteral(u"J\u00F6rg   Wei\u00DF\tinfo@stra\u00DFe.de"));
  QCOMPARE(Rows("ListBox1").size(), 6);

  const QString locked = workbooks + QStringLiteral("/verschluesselt.xlsx");
  test::ShownBox shown;
  test::OnNextDialog<QMessageBox>(
      [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  Load(locked);
  // The box may break the path anywhere, with zero-width spaces.
  QCOMPARE(shown.text.remove(QChar(0x200B)),
           QStringLiteral("Datei %1 ist verschlüsselt; bitte ohne Kennwort "
                          "speichern.")
               .arg(locked));
  QCOMPARE(Rows("ListBox1").size(), 6);
}

void MainWindowTest::FailedSaveIsReportedAndDomainsStay() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@a.de\r\n"));
  test::ShownBox shown;
  // On Linux /dev/full can be opened, but writing to it fails as on a full disk, so the error
  // arises during the save and not at its start. The device exists, hence the question about
  // replacing it, and the failure box is awaited only after that.
  CollectAndReplace(QStringLiteral("/dev/full"), [&shown] {
    test::OnNextDialog<QMessageBox>(
        [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  });
  QCOMPARE(shown.text, QStringLiteral("Stream-Schreibfehler."));
  QCOMPARE(Rows("ListBox2"), QStringList{QStringLiteral("a.de")});
}

// Once the user has said so twice.
void MainWindowTest::SavingOntoAddressFileReplacesIt() {
  const QString path =
      WriteFile(QStringLiteral("a.txt"), "a@f.de\r\nc@d.de\r\n");
  Load(path);
  QStringList asked;
  // CollectAndReplace() answers the dialog's question, and the `after` given here answers the
  // second one, about the loaded address file.
  CollectAndReplace(path, [&asked] { AnswerBox(asked, QMessageBox::Yes); });
  QCOMPARE(ReadFile(path), QByteArray("d.de\r\nf.de\r\n"));
}

void MainWindowTest::NoPopupOutlivesTheFileDialog() {
  const QString path = WriteFile(QStringLiteral("adressen.txt"), "a@b.de\n");
  for (int i = 0; i < 2; ++i) {
    Load(path);
    // Right after the dialog has closed, as a popup would still show then.
    QCoreApplication::processEvents();
    // A completion list is a top-level window of its own, so a closed dialog does not prove that
    // it is gone. The second round checks the same for a dialog that opens after a file has been
    // loaded.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      QVERIFY2(!(widget->isVisible() && widget->windowType() == Qt::Popup),
               qPrintable(widget->metaObject()->className()));
    }
  }
}

void MainWindowTest::RowsReadAsUtf8OrWindows1252() {
  // One file, two encodings, told apart row by row: the first and third rows are valid UTF-8, the
  // second is not and is read as Windows-1252, where \x84, \x93 and \x80 are „, “ and €. The
  // literal breaks after \xDF because the e that follows is a hex digit.
  Load(WriteFile(QStringLiteral("namen.txt"),
                 "J\xC3\xBCrgen M\xC3\xBCller <j.mueller@firma.de>\n"
                 "\x84Gr\xFC\xDF"
                 "e\x93 \x80 <b@x\xE4.de>\n"
                 "a@m\xC3\xBCller.de\n"));
  QCOMPARE(Rows("ListBox1"),
           (QStringList{QStringLiteral(u"Jürgen Müller <j.mueller@firma.de>"),
                        QStringLiteral(u"„Grüße“ € <b@xä.de>"),
                        QStringLiteral(u"a@müller.de")}));
  const QString out = dir_->filePath(QStringLiteral("domains.txt"));
  CollectAndSave(out);
  // The ">" belongs to the expected result: outside the address mode, the domain here is all that
  // follows the @ up to the end of the row.
  QCOMPARE(Rows("ListBox2"), (QStringList{QStringLiteral(u"firma.de>"),
                                          QStringLiteral(u"müller.de"),
                                          QStringLiteral(u"xä.de>")}));
  // The list shows decoded text, but the file gets each domain in the bytes it was read with: ü as
  // \xC3\xBC and ä as the single byte \xE4.
  QCOMPARE(ReadFile(out),
           QByteArray("firma.de>\r\nm\xC3\xBCller.de\r\nx\xE4.de>\r\n"));
}

void MainWindowTest::ExceptionsCoverBothEncodings() {
  Load(WriteFile(QStringLiteral("a.txt"),
                 "a@m\xC3\xBCller.de\nb@m\xFCller.de\nc@other.de\n"));
  auto* exceptions =
      window_->findChild<QLineEdit*>(QStringLiteral("ausnahmen"));
  exceptions->clear();
  // QTest types ASCII only; the umlaut comes as a German keyboard sends it.
  QTest::keyClicks(exceptions, QStringLiteral("gmx.de m"));
  QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Udiaeresis, Qt::NoModifier,
                   QStringLiteral(u"ü"));
  QApplication::sendEvent(exceptions, &umlaut);
  QTest::keyClicks(exceptions, QStringLiteral("ller.de"));
  QCOMPARE(exceptions->text(), QStringLiteral(u"gmx.de müller.de"));
  CollectAndSave(dir_->filePath(QStringLiteral("domains.txt")));
  // The ü typed once has to match both spellings, \xC3\xBC in the first row and \xFC in the
  // second; if either were missed, a müller.de would remain in the list.
  QCOMPARE(Rows("ListBox2"), QStringList{QStringLiteral("other.de")});
}

namespace {

// Clicks "Abbrechen" in the next progress dialog.
// Starts the next workers with `starter`; an empty one puts back the
// system's.
void UseThreadStarter(
    std::function<std::thread(std::function<void()>)> starter) {
  static const auto system_starter = window::WorkRunner::system().start_thread;
  window::WorkRunner::system().start_thread =
      starter ? std::move(starter) : system_starter;
}

// Clicks "Abbrechen" in the next progress dialog.
void StopNextWork(const std::function<void()>& after = {}) {
  // `after` is copied into the watcher, since the reference may be gone when the dialog comes.
  // findChild() returns the first push button it finds, so this counts on the dialog having no
  // other than "Abbrechen".
  test::OnNextDialog<QProgressDialog>([after](QProgressDialog* dialog) {
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    if (after) after();
  });
}

// Holds the worker back until "Abbrechen" has been clicked, so that the
// stop always comes before the work, however fast the machine.
std::binary_semaphore stop_clicked{0};

std::thread StartOnceStopped(std::function<void()> body) {
  // The thread exists from here on, but waits at acquire() before it touches the work. A test that
  // installs this starter must call release() exactly once: without it the worker would wait for
  // ever, and a second one would let the next held worker run too early.
  return std::thread([body = std::move(body)] {
    stop_clicked.acquire();
    body();
  });
}

// Closes this window as soon as the worker has started.
QWidget* close_once_started = nullptr;

std::thread StartThenClose(std::function<void()> body) {
  std::thread worker(std::move(body));
  // Queued, not called directly: the close runs from the window's event loop after this function
  // has returned the thread. close_once_started must be set before the work begins.
  QTimer::singleShot(0, close_once_started, &QWidget::close);
  return worker;
}

}  // namespace

// A pipe that no program writes to: loading it waits until stopped.
void MainWindowTest::StoppedLoadKeepsAddressList() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@a.de\n"));
  const QString fifo = dir_->filePath(QStringLiteral("fifo"));
  QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(200));
  StopNextWork();
  Load(fifo);
  // Set back before the checks: a failed QCOMPARE leaves the function at once, and the tests after
  // it would run with the short delay.
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(1000));
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@a.de")});
  QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void MainWindowTest::StoppedRunAddsNothingAndSavesNothing() {
  QByteArray lines;
  for (int i = 0; i < 3'000'000; ++i) {
    lines += "u@d" + QByteArray::number(i) + ".de\n";
  }
  Load(WriteFile(QStringLiteral("many.txt"), lines));
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(0));
  UseThreadStarter(StartOnceStopped);
  StopNextWork([] { stop_clicked.release(); });
  bool save_offered = false;
  test::OnNextDialog<QFileDialog>([&save_offered](QFileDialog* dialog) {
    save_offered = true;
    test::Cancel(dialog);
  });
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
  UseThreadStarter(nullptr);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(1000));
  QCOMPARE(Rows("ListBox2"), QStringList());
  QVERIFY(!save_offered);
}

// Closing the window during a load ends the program once the load has
// stopped, with the list as it was and nothing written.
// Run in the application's own loop, whose last closed window ends it.
void MainWindowTest::ClosingDuringWorkEndsTheProgram() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@a.de\n"));
  const QString fifo = dir_->filePath(QStringLiteral("fifo"));
  QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QStringList files = QDir(dir_->path()).entryList(QDir::Files);
  // Closed once the load is under way, before its progress dialog shows.
  close_once_started = window_.get();
  UseThreadStarter(StartThenClose);
  window_->LoadSoon({QFile::encodeName(fifo).toStdString()});
  const int ended = QApplication::exec();
  UseThreadStarter(nullptr);
  QCOMPARE(ended, 0);
  QVERIFY(!window_->isVisible());
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@a.de")});
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), files);
}

void MainWindowTest::DroppedFileLoadsLikeLaden() {
  const QString path = WriteFile(QStringLiteral("a.txt"), "a@b.de\n");
  Drop(path);
  QTRY_COMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@b.de")});

  test::ShownBox shown;
  // The box comes up while QTRY_COMPARE below runs the event loop, so the watcher has to be in
  // place before the drop.
  test::OnNextDialog<QMessageBox>(
      [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  const QString missing = dir_->filePath(QStringLiteral("fehlt.txt"));
  Drop(missing);
  QTRY_COMPARE(
      shown.text,
      QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(missing));
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@b.de")});
}

void MainWindowTest::DropsOfSeveralFilesLoadTogether() {
  const QString first = WriteFile(QStringLiteral("a.txt"), "a@b.de\n");
  const QString second = WriteFile(QStringLiteral("b.txt"), "c@d.de\n");
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  QDragEnterEvent enter(window_->rect().center(), Qt::CopyAction, &files,
                        Qt::LeftButton, {});
  QApplication::sendEvent(window_.get(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(window_->rect().center(), Qt::CopyAction, &files,
                  Qt::LeftButton, {});
  QApplication::sendEvent(window_.get(), &drop);
  QTRY_COMPARE(Rows("ListBox1"), (QStringList{QStringLiteral("a@b.de"),
                                              QStringLiteral("c@d.de")}));

  // An address that names no local file is refused as soon as it enters the window; the sender of
  // a drag would then not drop it.
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.com/a.txt"))});
  QDragEnterEvent refused(window_->rect().center(), Qt::CopyAction, &web,
                          Qt::LeftButton, {});
  QApplication::sendEvent(window_.get(), &refused);
  QVERIFY(!refused.isAccepted());
}

void MainWindowTest::DroppedFolderIsNamedInABox() {
  test::ShownBox shown;
  test::OnNextDialog<QMessageBox>(
      [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  // A folder has a local file URL like any other, so the enter is accepted, as Drop() checks, and
  // the refusal comes with the load.
  Drop(dir_->path());
  QTRY_COMPARE(
      shown.text,
      QStringLiteral("%1 ist ein Ordner, keine Datei.").arg(dir_->path()));
  QCOMPARE(Rows("ListBox1"), QStringList());
}

void MainWindowTest::EnterPressesTheFocusedButton_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("key");
  for (const char* button : {"Button1", "Button2"}) {
    // Two buttons with two keys make four rows. The braces turn the enum into an int, because the
    // type of the value must match the type of its column.
    QTest::addRow("%s Return", button) << button << int{Qt::Key_Return};
    QTest::addRow("%s keypad Enter", button) << button << int{Qt::Key_Enter};
  }
}

// Space presses a focused QPushButton anywhere, but Enter does so only if the button is a default
// or auto-default one, which a button outside a dialog is not by itself. The dialog's name shows
// which button was pressed.
void MainWindowTest::EnterPressesTheFocusedButton() {
  QFETCH(QString, button);
  QFETCH(int, key);
  QString shown;
  test::OnNextDialog<QFileDialog>([&shown](QFileDialog* dialog) {
    shown = dialog->objectName();
    test::Cancel(dialog);
  });
  QPushButton* focused = Button(qPrintable(button));
  focused->setFocus();
  QTest::keyClick(focused, static_cast<Qt::Key>(key));
  QCOMPARE(shown, button == QLatin1String("Button1") ? QStringLiteral("Open")
                                                     : QStringLiteral("Save"));
}

namespace {

// A named pipe in `dir` that no program writes to: loading it waits.
QString SilentPipe(const QTemporaryDir& dir) {
  // The name is fixed, so a test can make one such pipe in its folder. A failed mkfifo() gives an
  // empty path instead of one to a file that is missing.
  const QString fifo = dir.filePath(QStringLiteral("fifo"));
  return mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 ? fifo
                                                                : QString();
}

}  // namespace

// The close button works while the progress dialog shows: the dialog does
// not block the window, and closing it stops the work.
void MainWindowTest::ClosingDuringProgressStopsIt() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@a.de\n"));
  const QString fifo = SilentPipe(*dir_);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(0));
  bool blocked = true;
  // `blocked` starts as true, so that the check also fails if this action has not run. The modal
  // widget is read before close(), while the progress dialog is still on screen.
  test::OnNextDialog<QProgressDialog>([this, &blocked](QProgressDialog*) {
    blocked = QApplication::activeModalWidget() != nullptr;
    window_->close();
  });
  Load(fifo);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(1000));
  QVERIFY(!blocked);
  QVERIFY(!window_->isVisible());
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@a.de")});
}

void MainWindowTest::ProgressDialogIsNamed() {
  const QString fifo = SilentPipe(*dir_);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(0));
  QString name;
  test::OnNextDialog<QProgressDialog>([&name](QProgressDialog* dialog) {
    name =
        QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name);
    // Without this click the load would go on waiting for the silent pipe, and Load() would not
    // return.
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
  });
  Load(fifo);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(1000));
  QCOMPARE(name, QStringLiteral("Adressdatei wird geladen"));
}

// The progress of a load reads as a German desktop writes it, whatever
// the C locale's decimal point: "1,5 MB gelesen".
void MainWindowTest::ProgressCountsBytesReadInGerman() {
  const QString fifo = SilentPipe(*dir_);
  const QByteArray name = QFile::encodeName(fifo);
  std::binary_semaphore seen(0);
  std::thread writer([&name, &seen] {
    const int fd = open(name.constData(), O_WRONLY);
    std::string text;
    while (text.size() < 3 * 512 * 1024) text += "u@firma.de\n";
    text.resize(3 * 512 * 1024);
    for (std::size_t at = 0; fd >= 0 && at < text.size();) {
      const ssize_t written = write(fd, text.data() + at, text.size() - at);
      if (written <= 0) break;
      at += static_cast<std::size_t>(written);
    }
    seen.acquire();
    if (fd >= 0) close(fd);
  });
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(0));
  QString shown;
  test::OnNextDialog<QProgressDialog>(
      [&shown](QProgressDialog* dialog) {
        shown = dialog->labelText();
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
      },
      [](QProgressDialog* dialog) {
        return dialog->labelText().endsWith(QStringLiteral("1,5 MB gelesen"));
      });
  Load(fifo);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(1000));
  seen.release();
  // A writer still waiting for its reader is let go.
  close(open(name.constData(), O_RDONLY | O_NONBLOCK));
  writer.join();
  QCOMPARE(shown, QStringLiteral(u"Adressdatei wird geladen \u2026\n"
                                 u"1,5 MB gelesen"));
}

// A name with no blank to wrap at still shows whole, within the screen.
void MainWindowTest::LongFileNameShowsWholeInItsBox() {
  // Neither the folder of 120 characters nor the file of 104 exists. Both stay below the 255 bytes
  // that common Linux file systems allow for one name.
  const QString missing =
      dir_->filePath(QString(120, u'n') + QStringLiteral("/") +
                     QString(100, u'm') + QStringLiteral(".txt"));
  QString label_text;
  bool fits = false;
  test::OnNextDialog<QMessageBox>([&](QMessageBox* box) {
    // This is the name QMessageBox itself gives to the label that holds its text.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    label_text = label->text().remove(QChar(0x200B));
    // heightForWidth() is the height the wrapped text needs at the label's present width. More
    // than the label has would mean cut-off lines; the second half checks that the box, frame
    // included, is not larger than the screen leaves room for.
    fits = label->heightForWidth(label->width()) <= label->height() &&
           box->screen()->availableGeometry().contains(box->frameGeometry());
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  Load(missing);
  QCOMPARE(label_text,
           QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(missing));
  QVERIFY(fits);
}

void MainWindowTest::PipeWithoutReaderIsRefusedAtOnce() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@a.de\n"));
  const QString fifo = SilentPipe(*dir_);
  test::ShownBox shown;
  // A save that waited for a reader would never come back.
  CollectAndReplace(fifo, [&shown] {
    test::OnNextDialog<QMessageBox>(
        [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  });
  // The message is that of a file that cannot be created, so the save gave up on opening the pipe,
  // not on a later write.
  QCOMPARE(shown.text,
           QStringLiteral("Datei %1 kann nicht erstellt werden.").arg(fifo));
  QCOMPARE(Rows("ListBox2"), QStringList{QStringLiteral("a.de")});
}

// More than a pipe holds, so that the save waits for its reader, which
// then goes away: the program lives on with its lists.
void MainWindowTest::ReaderLeavingDuringSaveGivesStreamError() {
  QByteArray lines;
  // The 20,000 domains, each with CR LF, come to 208,890 bytes in the saved file, while a Linux
  // pipe holds 65,536 by default. The save therefore cannot finish before the reader has gone.
  for (int i = 0; i < 20000; ++i)
    lines += "u@d" + QByteArray::number(i) + ".de\n";
  Load(WriteFile(QStringLiteral("many.txt"), lines));
  const QString fifo = SilentPipe(*dir_);
  // With O_NONBLOCK the reading end opens at once although no writer is there yet. It must be open
  // before the save, which refuses a pipe without a reader.
  const int reader = open(QFile::encodeName(fifo).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  QVERIFY(reader >= 0);
  // The reader leaves once the save's first bytes have reached it.
  QSocketNotifier first_bytes(reader, QSocketNotifier::Read);
  QObject::connect(&first_bytes, &QSocketNotifier::activated, [&] {
    // The notifier is switched off before its descriptor is closed, as it must not go on watching
    // a number that the system may give to another file.
    first_bytes.setEnabled(false);
    close(reader);
  });
  test::ShownBox shown;
  CollectAndReplace(fifo, [&shown] {
    test::OnNextDialog<QMessageBox>(
        [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  });
  QCOMPARE(shown.text, QStringLiteral("Stream-Schreibfehler."));
  QCOMPARE(Rows("ListBox2").size(), 20000);
  // Writing to a pipe whose reader has left raises SIGPIPE, which ends a process that leaves it at
  // its default. Reaching this line shows that the program does not.
  QVERIFY(window_->isVisible());
}

// When the session ends during a save that cannot finish, the window
// answers once the save has been stopped, which leaves no file behind.
void MainWindowTest::SessionEndStopsAStalledSave() {
  QByteArray lines;
  for (int i = 0; i < 20000; ++i) {
    lines += "u@d" + QByteArray::number(i) + ".de\n";
  }
  Load(WriteFile(QStringLiteral("many.txt"), lines));
  const QString fifo = SilentPipe(*dir_);
  const QStringList files = QDir(dir_->path()).entryList(QDir::Files);
  const int reader = open(QFile::encodeName(fifo).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  QVERIFY(reader >= 0);
  bool answered = false;
  QSocketNotifier first_bytes(reader, QSocketNotifier::Read);
  QObject::connect(&first_bytes, &QSocketNotifier::activated, [&] {
    first_bytes.setEnabled(false);
    window_->EndForSession();
    answered = true;
  });
  CollectAndReplace(fifo);
  close(reader);
  QVERIFY(answered);
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), files);
  QCOMPARE(Rows("ListBox2").size(), 20000);
}

void MainWindowTest::ThreadThatCannotStartGivesBox() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@a.de\n"));
  UseThreadStarter([](std::function<void()>) -> std::thread {
    throw std::system_error(
        std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  test::ShownBox shown;
  test::OnNextDialog<QMessageBox>(
      [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  Load(WriteFile(QStringLiteral("b.txt"), "b@b.de\n"));
  UseThreadStarter(nullptr);
  QCOMPARE(shown.text, QStringLiteral("Zu wenig Arbeitsspeicher."));
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@a.de")});
}

namespace {

UniformListView* ListView(QWidget* window, const char* name) {
  return window->findChild<UniformListView*>(QString::fromLatin1(name));
}

// Clicks `row` of `view` with `modifiers` held.
void ClickRow(UniformListView* view, int row,
              Qt::KeyboardModifiers modifiers = {}) {
  // The row has to be in view, as the click goes to the middle of the place where it is drawn.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                    view->visualRect(view->model()->index(row, 0)).center());
}

QString Label(QWidget* window, const char* name) {
  return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

}  // namespace

// Rows go to the clipboard whole and as shown, one a line, in list order,
// however they were selected.
void MainWindowTest::CopyTakesSelectedRowsInOrder() {
  Load(WriteFile(QStringLiteral("a.txt"),
                 "null@a.de\n"
                 "J\xC3\xBCrgen <j@b.de>\n"
                 "Gr\xFC\xDF"
                 "e@c.de\n"
                 "\n"
                 "vier@d.de\n"));
  UniformListView* view = ListView(window_.get(), "ListBox1");
  view->setFocus();
  // The click picks row 3, Shift extends the selection up to row 1, and Ctrl adds row 0, so rows 0
  // to 3 are selected from the bottom up. Row 3 is the empty one: the expected text ends in a line
  // feed because one stands between rows, not because one follows the last.
  ClickRow(view, 3);
  ClickRow(view, 1, Qt::ShiftModifier);
  ClickRow(view, 0, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(),
           QStringLiteral(u"null@a.de\nJürgen <j@b.de>\nGrüße@c.de\n"));

  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(
      QGuiApplication::clipboard()->text(),
      QStringLiteral(u"null@a.de\nJürgen <j@b.de>\nGrüße@c.de\n\nvier@d.de"));

  // Home drops the selection of all rows and goes to row 0; Shift+Down extends it to row 1.
  QTest::keyClick(view, Qt::Key_Home);
  QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(),
           QStringLiteral(u"null@a.de\nJürgen <j@b.de>"));
}

// A copy is made off the window's thread, behind a progress dialog named
// for it; "Abbrechen" leaves the clipboard as it was.
void MainWindowTest::StoppedCopyLeavesClipboardAsItWas() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@b.de\nc@d.de\n"));
  QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
  UniformListView* view = ListView(window_.get(), "ListBox1");
  view->setFocus();
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(0));
  UseThreadStarter(StartOnceStopped);
  QString name;
  test::OnNextDialog<QProgressDialog>([&name](QProgressDialog* dialog) {
    name = dialog->accessibleName();
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    stop_clicked.release();
  });
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  UseThreadStarter(nullptr);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(1000));
  QCOMPARE(name, QStringLiteral("Auswahl wird kopiert"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(),
           QStringLiteral("a@b.de\nc@d.de"));
}

void MainWindowTest::PasteReplacesAddressesAsALoadWould_data() {
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QStringList>("rows");
  QTest::newRow("CR LF") << QStringLiteral("a@b.de\r\nc@d.de\r\n")
                         << QStringList{"a@b.de", "c@d.de"};
  QTest::newRow("CR") << QStringLiteral("a@b.de\rc@d.de")
                      << QStringList{"a@b.de", "c@d.de"};
  QTest::newRow("LF, an empty line")
      << QStringLiteral(u"Jürgen <j@b.de>\n\nc@d.de\n")
      << QStringList{QStringLiteral(u"Jürgen <j@b.de>"), "", "c@d.de"};
  QTest::newRow("empty") << QString() << QStringList();
}

void MainWindowTest::PasteReplacesAddressesAsALoadWould() {
  QFETCH(QString, clipboard);
  QFETCH(QStringList, rows);
  Load(WriteFile(QStringLiteral("a.txt"), "alt@alt.de\n"));
  // Puts alt.de into the domain list, so that the checks below can tell that a paste replaces the
  // addresses and leaves the domains alone.
  CollectAndCancel();
  QGuiApplication::clipboard()->setText(clipboard);
  UniformListView* view = ListView(window_.get(), "ListBox1");
  view->setFocus();
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(Rows("ListBox1"), rows);
  QCOMPARE(Rows("ListBox2"), QStringList{QStringLiteral("alt.de")});

  // Only the address list takes a paste.
  QGuiApplication::clipboard()->setText(QStringLiteral("x@y.de"));
  QTest::keyClick(ListView(window_.get(), "ListBox2"), Qt::Key_V,
                  Qt::ControlModifier);
  QCOMPARE(Rows("ListBox2"), QStringList{QStringLiteral("alt.de")});
}

void MainWindowTest::PasteWhileWorkRunsIsIgnored() {
  Load(WriteFile(QStringLiteral("a.txt"), "a@a.de\n"));
  const QString fifo = SilentPipe(*dir_);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(0));
  // The load hangs on the silent pipe while this runs. The paste has to be tried before the click,
  // which ends the work and would make the command available again.
  test::OnNextDialog<QProgressDialog>([this](QProgressDialog* dialog) {
    QGuiApplication::clipboard()->setText(QStringLiteral("x@y.de"));
    QTest::keyClick(ListView(window_.get(), "ListBox1"), Qt::Key_V,
                    Qt::ControlModifier);
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
  });
  Load(fifo);
  window::WorkState::SetDialogDelay(std::chrono::milliseconds(1000));
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@a.de")});
}

void MainWindowTest::CountsFollowEveryChange() {
  QCOMPARE(Label(window_.get(), "addressCount"), QStringLiteral("0 Adressen"));
  QCOMPARE(Label(window_.get(), "domainCount"), QStringLiteral("0 Domains"));
  // Not "b.de": the default exceptions hold it, in "web.de".
  Load(WriteFile(QStringLiteral("a.txt"), "a@firma.de\n"));
  CollectAndCancel();
  QCOMPARE(Label(window_.get(), "addressCount"), QStringLiteral("1 Adresse"));
  QCOMPARE(Label(window_.get(), "domainCount"), QStringLiteral("1 Domain"));

  QString text;
  // Makes 1,234 different domains. With firma.de, which stays from the first run, the domain list
  // must show 1.235, and both counts have the German dot for thousands.
  for (int i = 0; i < 1234; ++i) text += QStringLiteral("u@d%1.de\n").arg(i);
  QGuiApplication::clipboard()->setText(text);
  QTest::keyClick(ListView(window_.get(), "ListBox1"), Qt::Key_V,
                  Qt::ControlModifier);
  QCOMPARE(Label(window_.get(), "addressCount"),
           QStringLiteral("1.234 Adressen"));
  CollectAndCancel();
  QCOMPARE(Label(window_.get(), "domainCount"),
           QStringLiteral("1.235 Domains"));
}

void MainWindowTest::ShortcutsRunTheCommands() {
  QCOMPARE(Button("Button1")->toolTip(),
           QStringLiteral("Adressdatei laden (Strg+O)"));
  QCOMPARE(Button("Button2")->toolTip(),
           QStringLiteral("Domains sammeln und speichern (Strg+S)"));
  for (const auto& [key, dialog_name] :
       {std::pair{Qt::Key_O, QStringLiteral("Open")},
        std::pair{Qt::Key_S, QStringLiteral("Save")}}) {
    QString shown;
    test::OnNextDialog<QFileDialog>([&shown](QFileDialog* dialog) {
      shown = dialog->objectName();
      test::Cancel(dialog);
    });
    // Shortcuts work only in the active window, so the test waits for that first.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // The focus is put into the text field on purpose: Ctrl+O and Ctrl+S have to reach the window
    // even while the user is typing exceptions.
    window_->findChild<QLineEdit*>(QStringLiteral("ausnahmen"))->setFocus();
    QTest::keyClick(window_.get(), key, Qt::ControlModifier);
    QCOMPARE(shown, dialog_name);
  }
}

void MainWindowTest::FileNamedAtStartLoads() {
  // The name is handed over as bytes in the file system's encoding, the form a command line has.
  // The load comes later from the event loop, hence QTRY_COMPARE.
  window_->HandOverSoon(
      {QFile::encodeName(WriteFile(QStringLiteral("a.txt"), "a@b.de\n"))
           .toStdString()});
  QTRY_COMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@b.de")});

  test::ShownBox shown;
  test::OnNextDialog<QMessageBox>(
      [&shown](QMessageBox* box) { test::ReadAndConfirm(box, shown); });
  const QString missing = dir_->filePath(QStringLiteral("fehlt.txt"));
  window_->HandOverSoon({QFile::encodeName(missing).toStdString()});
  QTRY_COMPARE(
      shown.text,
      QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(missing));
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@b.de")});
}

// Later starts of the program, three at the same moment as a file manager
// makes them for files opened together, hand their files (named relative
// to their own folder) to the window that holds the lock, and end; the
// window loads them as one list.
void MainWindowTest::LaterStartsHandTheirFilesToTheWindow() {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer ends a process that starts a thread after it forked
  // with threads running, as this one does once the program is started.
  QSKIP("runs the program as a child process");
#endif
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  // The programs started below inherit this variable, so they meet this window in the test's own
  // folder and not one that the user may have open. It must be set before SingleInstance is made.
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_->path()));
  SingleInstance window_start;
  // False means that there was no earlier window to take the files; from here on this one is the
  // first.
  QVERIFY(!window_start.HandOver({}));
  window_start.Serve(*window_);
  WriteFile(QStringLiteral("a.txt"), "a@b.de\n");
  // The first start names one file relative to the working directory set below and one by its full
  // path, so both kinds are covered.
  const QList<QStringList> starts = {
      {QStringLiteral("a.txt"), WriteFile(QStringLiteral("b.txt"), "c@d.de\n")},
      {WriteFile(QStringLiteral("c.txt"), "e@f.de\n")},
      {WriteFile(QStringLiteral("d.txt"), "g@h.de\n")}};
  std::vector<std::unique_ptr<QProcess>> programs;
  // All three are started before any of them is waited for, so that they really run side by side.
  for (const QStringList& files : starts) {
    programs.push_back(std::make_unique<QProcess>());
    programs.back()->setWorkingDirectory(dir_->path());
    programs.back()->start(QStringLiteral(DOMAINSAMMLER_GUI), files);
  }
  for (const auto& program : programs) {
    QVERIFY(program->waitForFinished(30000));
    QCOMPARE(program->exitCode(), 0);
  }
  const QStringList all = {QStringLiteral("a@b.de"), QStringLiteral("c@d.de"),
                           QStringLiteral("e@f.de"), QStringLiteral("g@h.de")};
  // The children may have ended before this window has loaded anything: its lists change only
  // while its event loop runs, as it does in here.
  QTRY_COMPARE(Rows("ListBox1").size(), all.size());
  QStringList rows = Rows("ListBox1");
  // One start's files in their order; the starts in the order they came.
  QCOMPARE(rows.indexOf(QStringLiteral("a@b.de")) + 1,
           rows.indexOf(QStringLiteral("c@d.de")));
  rows.sort();
  QCOMPARE(rows, all);
  // qgetenv() gives a null array for a variable that is not set and an empty one for a variable
  // set to nothing, so each state is restored as it was.
  if (runtime.isNull()) {
    qunsetenv("XDG_RUNTIME_DIR");
  } else {
    qputenv("XDG_RUNTIME_DIR", runtime);
  }
}

// Typed letters move to the first row that starts with them; the sorted
// domain list is searched by bisection.
void MainWindowTest::TypingFindsRows() {
  // The file's order differs from the sorted one, so the two lists give different rows for the
  // same text: "mitte" stands in row 3 of the addresses and in row 2 of the domains.
  Load(WriteFile(QStringLiteral("a.txt"),
                 "a@zeta.de\nb@beta.de\nc@mu.de\nd@mitte.de\ne@alpha.de\n"));
  CollectAndCancel();
  const struct {
    const char* list;
    QString typed;
    int row;
  } cases[] = {
      {"ListBox2", QStringLiteral("mi"), 2},  // alpha beta mitte mu zeta
      {"ListBox2", QStringLiteral("m"), 2},
      {"ListBox2", QStringLiteral("mm"), 3},   // the same key again: next
      {"ListBox2", QStringLiteral("mmm"), 3},  // from "mu" on, round
      {"ListBox2", QStringLiteral("q"), 3},    // none: stays
      {"ListBox1", QStringLiteral("D"), 3},
      {"ListBox1", QStringLiteral("b@"), 1},
  };
  // The interval belongs to the whole application and not to one view, so it is kept here and put
  // back at the end.
  const int interval = QApplication::keyboardInputInterval();
  for (const auto& c : cases) {
    UniformListView* view = ListView(window_.get(), c.list);
    view->setFocus();
    // A pause longer than the interval ends the last case's prefix; then
    // the case's keys count as typed in quick succession, however slowly
    // they arrive.
    QApplication::setKeyboardInputInterval(1);
    QTest::qWait(2);
    QTest::keyClick(view, c.typed.at(0).toLatin1());
    QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max());
    QTest::keyClicks(view, c.typed.mid(1));
    QCOMPARE(view->currentIndex().row(), c.row);
  }
  QApplication::setKeyboardInputInterval(interval);
}

namespace {

QCheckBox* CheckBox(QWidget* window, const char* name) {
  return window->findChild<QCheckBox*>(QString::fromLatin1(name));
}

}  // namespace

void MainWindowTest::CheckBoxesStartOffWithTooltipsAndKeys() {
  QCheckBox* address_mode = CheckBox(window_.get(), "adressenErkennen");
  QCheckBox* free_mail = CheckBox(window_.get(), "freemailAuslassen");
  QCheckBox* group = CheckBox(window_.get(), "subdomainsZusammenfassen");
  QCOMPARE(address_mode->text(), QStringLiteral("&Adressen erkennen"));
  QCOMPARE(free_mail->text(), QStringLiteral("&Freemail auslassen"));
  QCOMPARE(group->text(), QStringLiteral("&Subdomains zusammenfassen"));
  QVERIFY(!address_mode->isChecked());
  QVERIFY(!free_mail->isChecked());
  QVERIFY(!group->isChecked());
  QVERIFY(address_mode->toolTip().contains(QStringLiteral("CSV-Exporten")));
  QVERIFY(free_mail->toolTip().contains(QStringLiteral("gmx.de")));
  QVERIFY(group->toolTip().contains(QStringLiteral("firma.co.uk")));
  auto* exceptions =
      window_->findChild<QLineEdit*>(QStringLiteral("ausnahmen"));
  // The field has no tooltip until the address mode is on; the check after Alt+A expects one that
  // speaks of subdomains.
  QVERIFY(exceptions->toolTip().isEmpty());
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  exceptions->setFocus();
  // The & before a letter in the box's text makes Alt with that letter its key. The focus stays in
  // the text field, so the key must work from there too.
  QTest::keyClick(window_.get(), Qt::Key_A, Qt::AltModifier);
  // Qt presses the box by an animated click, which takes effect a moment later, so the state is
  // polled.
  QTRY_VERIFY(address_mode->isChecked());
  QVERIFY(exceptions->toolTip().contains(QStringLiteral("Subdomains")));
  QTest::keyClick(window_.get(), Qt::Key_F, Qt::AltModifier);
  QTRY_VERIFY(free_mail->isChecked());
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::AltModifier);
  QTRY_VERIFY(group->isChecked());
  // Below the field, inside the window at its least size.
  for (QCheckBox* box : {address_mode, free_mail, group}) {
    QVERIFY(box->geometry().top() > exceptions->geometry().bottom());
    QCOMPARE(box->geometry().left(), exceptions->geometry().left());
  }
}

// An Outlook-shaped export: every address of a line, once a line; counts
// beside the domains, read with them; a CSV with the counts, named .csv.
void MainWindowTest::AddressModeCountsAndSavesForSpreadsheets() {
  // Max's line holds his address twice but counts once, and with Eva's that makes 2 for firma.de.
  // The header has no address, and the capital Ü in the third line must turn into the ü of
  // müller.de.
  Load(WriteFile(
      QStringLiteral("kontakte.csv"),
      "\"Vorname\";\"Nachname\";\"E-Mail-Adresse\";\"Anzeigename\"\n"
      "\"Max\";\"Muster\";\"max@firma.de\";\"Max (max@firma.de)\"\n"
      "\"J\xC3\xBCrgen\";\"M\xC3\xBCller\";\"j@M\xC3\x9CLLER.de\";\"\"\n"
      "\"Eva\";\"\";\"eva@firma.de\";\"\"\n"));
  QTest::mouseClick(CheckBox(window_.get(), "adressenErkennen"),
                    Qt::LeftButton);
  const QString saved = dir_->filePath(QStringLiteral("domains"));
  test::OnNextDialog<QFileDialog>([saved](QFileDialog* dialog) {
    // The second filter decides the format, and the name is typed without an extension; the file
    // read back below must therefore end in .csv.
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    test::TypeFileName(dialog, saved);
  });
  QTest::mouseClick(Button("Button2"), Qt::LeftButton);
  QCOMPARE(Rows("ListBox2"), (QStringList{QStringLiteral("firma.de"),
                                          QStringLiteral("müller.de")}));
  const QAbstractItemModel* model =
      window_->findChild<UniformListView*>(QStringLiteral("ListBox2"))->model();
  QCOMPARE(model->index(0, 0).data(StringListModel::kCountRole).toString(),
           QStringLiteral("2"));
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(
      window_->findChild<UniformListView*>(QStringLiteral("ListBox2")));
  QCOMPARE(list->child(0)->text(QAccessible::Name),
           QStringLiteral("firma.de, 2 Adressen"));
  QCOMPARE(list->child(1)->text(QAccessible::Name),
           QStringLiteral("müller.de, 1 Adresse"));
  QCOMPARE(ReadFile(saved + QStringLiteral(".csv")),
           QByteArray("\xEF\xBB\xBF"
                      "Domain;Anzahl\r\nfirma.de;2\r\n"
                      "m\xC3\xBCller.de;1\r\n"));
  // Strg+C copies the domains alone.
  auto* view = window_->findChild<UniformListView*>(QStringLiteral("ListBox2"));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  QTRY_COMPARE(QGuiApplication::clipboard()->text(),
               QStringLiteral("firma.de\nmüller.de"));
}

void MainWindowTest::FreeMailIsLeftOut() {
  Load(WriteFile(QStringLiteral("a.txt"),
                 "a@gmx.net\nb@firma.de\nc@mail.t-online.de\n"));
  // With the exceptions empty, the check box alone can remove a domain. mail.t-online.de goes as
  // well, so a provider's subdomains count as free mail too.
  window_->findChild<QLineEdit*>(QStringLiteral("ausnahmen"))->clear();
  QTest::mouseClick(CheckBox(window_.get(), "freemailAuslassen"),
                    Qt::LeftButton);
  CollectAndCancel();
  QCOMPARE(Rows("ListBox2"), QStringList{QStringLiteral("firma.de")});
}

void MainWindowTest::SubdomainsAreGrouped() {
  // The two subdomains of firma.de fall together. github.io is a public suffix, under which each
  // name has its own owner, so a.b.github.io is cut to b.github.io and not to github.io.
  Load(WriteFile(QStringLiteral("a.txt"),
                 "a@vertrieb.firma.de\nb@mail.firma.de\nc@a.b.github.io\n"));
  QTest::mouseClick(CheckBox(window_.get(), "subdomainsZusammenfassen"),
                    Qt::LeftButton);
  CollectAndCancel();
  QCOMPARE(Rows("ListBox2"), (QStringList{QStringLiteral("b.github.io"),
                                          QStringLiteral("firma.de")}));
}

void MainWindowTest::Utf16FileLoadsInAddressModeOrIsNamed() {
  const QString path =
      WriteFile(QStringLiteral("unicode.txt"), QByteArray("\xFF\xFE"
                                                          "a\0@\0b\0.\0d\0e\0",
                                                          14));
  // The box offers to load it again with "Adressen erkennen", and does.
  QString text;
  QStringList buttons;
  test::OnNextDialog<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    for (const QAbstractButton* button : box->buttons()) {
      buttons << button->text();
    }
    QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
  });
  Load(path);
  QCOMPARE(text,
           QStringLiteral("Datei %1 ist in UTF-16 (Unicode) gespeichert; mit "
                          "„Adressen erkennen“ wird sie gelesen.")
               .arg(path));
  buttons.sort();
  QCOMPARE(buttons,
           (QStringList{QStringLiteral("Abbrechen"),
                        QStringLiteral("Mit „Adressen erkennen“ neu laden")}));
  QVERIFY(CheckBox(window_.get(), "adressenErkennen")->isChecked());
  QCOMPARE(Rows("ListBox1"), QStringList{QStringLiteral("a@b.de")});
}

// Makes this file a program of its own. The include after it brings in the meta-object code, which
// Qt needs there because the class with Q_OBJECT is declared in a .cpp file.
DOMAINSAMMLER_HEADLESS_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
