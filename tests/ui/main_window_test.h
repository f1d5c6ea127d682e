/*
 * Declares a Qt Test class whose private slots QTest::qExec finds through the meta-object and runs
 * in declaration order, with init() before and cleanup() after each test. The private helpers let
 * those tests share one window and one temporary directory.
 */
#ifndef DOMAINSAMMLER_TESTS_UI_MAIN_WINDOW_TEST_H_
#define DOMAINSAMMLER_TESTS_UI_MAIN_WINDOW_TEST_H_

#include <QObject>
#include <QTemporaryDir>
#include <memory>

#include "ui/main.h"

class QAbstractItemModel;
class QPushButton;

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
  // Declared after dir_, so it is destroyed first if both are still set when the test object goes.
  std::unique_ptr<TForm1> window_;
};

#endif  // DOMAINSAMMLER_TESTS_UI_MAIN_WINDOW_TEST_H_
