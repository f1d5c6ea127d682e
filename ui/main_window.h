#ifndef DOMAINSAMMLER_UI_MAIN_WINDOW_H_
#define DOMAINSAMMLER_UI_MAIN_WINDOW_H_

#include <QFileDialog>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/progress.h"
#include "core/string_list.h"
#include "ui/background_work.h"
#include "ui/string_list_model.h"

namespace Ui {
class MainWindow;
}  // namespace Ui

// The main window "Form1": the address list (ListBox1), the collected
// domains (ListBox2), "laden" (Button1), "Button2" and the exceptions field
// (ausnahmen). Loading and collecting run off the GUI thread; while one
// runs, the commands wait and the lists are only read.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Loads `file_name` (as bytes) as "laden" would, once control is back in
  // the event loop: for a file named on the command line, or dropped.
  void LoadSoon(const std::string& file_name);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // "laden": replaces the address list by the lines of a chosen file.
  void LoadAddressFile();
  // "Button2": collects the new domains, then saves all of them.
  void CollectAndSave();

  // Writes every collected domain to `file_name` (as bytes).
  void SaveDomains(const std::string& file_name);

  // Replaces the address list by the lines of `file_name` (as bytes).
  void LoadFile(const std::string& file_name);
  // Replaces the address list by the lines of the clipboard's text.
  void PasteAddresses();
  // Replaces the address list by what `fill` puts into a new list, unless
  // it is stopped; a failure keeps the lines before a refused one.
  void ReplaceAddresses(const QString& label, BackgroundWork::Unit unit,
                        const std::function<void(core::StringList&,
                                                 const core::Progress&)>& fill);

  // Says how many addresses and domains the lists hold.
  void ShowCounts();

  // Asks for a file in a dialog named `name`, offering the name last chosen
  // in it; the chosen path as bytes, or "" when the user cancels.
  std::string ChooseFile(const QString& name, QFileDialog::AcceptMode mode,
                         const QString& description, QString& last_choice);

  // Runs `work` off the GUI thread (see BackgroundWork) with the window
  // marked busy. A core::Failure it throws lands in `failure`, so that what
  // it made until then can still be shown; false when the user stopped it.
  bool RunInBackground(const QString& label, BackgroundWork::Unit unit,
                       const std::function<void(const core::Progress&)>& work,
                       std::exception_ptr& failure);

  // Runs `command` unless work is under way, showing what fails.
  void RunCommand(const std::function<void()>& command);

  std::unique_ptr<Ui::MainWindow> ui_;
  QString open_choice_;
  QString save_choice_;
  core::StringList addresses_{core::StringList::Order::kAsAdded,
                              StringListModel::kMaxRows};
  core::StringList domains_{core::StringList::Order::kSorted,
                            StringListModel::kMaxRows};
  std::unique_ptr<StringListModel> addresses_model_;
  std::unique_ptr<StringListModel> domains_model_;
  BackgroundWork* running_ = nullptr;  // the work under way, if any
};

#endif  // DOMAINSAMMLER_UI_MAIN_WINDOW_H_
