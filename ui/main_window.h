#ifndef DOMAINSAMMLER_UI_MAIN_WINDOW_H_
#define DOMAINSAMMLER_UI_MAIN_WINDOW_H_

#include <QFileDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/background_work.h"
#include "ui/string_list_model.h"
#include "window/window_lists.h"

namespace Ui {
class MainWindow;
}  // namespace Ui

// The main window "Form1": the address list (ListBox1), the collected
// domains (ListBox2), "laden" (Button1), "Button2" and the exceptions field
// (ausnahmen). Loading, collecting, saving and copying run off the GUI
// thread; while one runs, the lists are only read, and commands given
// meanwhile are dropped.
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
  // Puts the rows `ranges` of `list` on the clipboard, one a line.
  void CopyRows(const core::StringList& list,
                const std::vector<window::RowRange>& ranges);

  // Says how many addresses and domains the lists hold.
  void ShowCounts();

  // Asks for a file in a dialog named `name`, offering the name last chosen
  // in it; the chosen path as bytes, or "" when the user cancels.
  std::string ChooseFile(const QString& name, QFileDialog::AcceptMode mode,
                         const QString& description, QString& last_choice);

  // Runs `work` off the GUI thread (see BackgroundWork) with the window
  // marked busy, then, unless the user stopped it, applies it, showing the
  // list of `changed` anew; false when it was stopped.
  bool RunListWork(const QString& label, BackgroundWork::Unit unit,
                   const window::ListWork& work,
                   StringListModel* changed = nullptr);

  // Runs `command` unless work is under way, showing what fails.
  void RunCommand(const std::function<void()>& command);

  std::unique_ptr<Ui::MainWindow> ui_;
  QString open_choice_;
  QString save_choice_;
  window::WindowLists lists_;
  std::unique_ptr<StringListModel> addresses_model_;
  std::unique_ptr<StringListModel> domains_model_;
  BackgroundWork* running_ = nullptr;  // the work under way, if any
};

#endif  // DOMAINSAMMLER_UI_MAIN_WINDOW_H_
