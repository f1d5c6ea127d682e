#ifndef DOMAINSAMMLER_UI_MAIN_WINDOW_H_
#define DOMAINSAMMLER_UI_MAIN_WINDOW_H_

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/background_work.h"
#include "ui/string_list_model.h"
#include "window/commands.h"

class QCheckBox;

namespace Ui {
class MainWindow;
}  // namespace Ui

// The main window "Form1" in Qt: the address list (ListBox1), the collected
// domains (ListBox2), "laden" (Button1), "Button2" and the exceptions field
// (ausnahmen). It draws them and hands their commands to window::Commands,
// which decides what they do.
class MainWindow : public QWidget, private window::WindowPort {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  const window::WindowLists& lists() const { return commands_.lists(); }

  // Loads `file_names` (as bytes) together, as "laden" would, once control
  // is back in the event loop: for dropped files.
  void LoadSoon(std::vector<std::string> file_names);
  // Like LoadSoon(), for files named at start or handed over by another
  // start of the program, which join those that came with them
  // (window::Commands::HandOver()).
  void HandOverSoon(std::vector<std::string> file_names);

  // Brings the window to the front, for another start of the program.
  void BringToFront();

  // The session ends, and with it the program: a save under way gets a
  // moment to finish, else it stops (window::Commands::EndForSession()).
  void EndForSession() { commands_.EndForSession(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // window::WindowPort:
  std::optional<window::FileChoice> ChooseFile(
      const window::FileQuestion& question) override;
  void ShowFailure(const core::Failure& failure) override;
  bool Confirm(const std::string& question) override;
  bool Offer(const std::string& text, const std::string& action) override;
  void TickAddressMode() override;
  void ListChanging(window::ListId list) override;
  void ListChanged(window::ListId list) override;
  std::string ExceptionsText() override;
  std::optional<std::string> ClipboardText() override;
  std::function<void()> PrepareClipboard(std::string text) override;
  void RunWaitingSoon() override;
  void HideWindow() override;
  void CloseWindow() override;

  StringListModel& ModelOf(window::ListId list);
  void CreateCheckBoxes();
  void ShowCounts();

  std::unique_ptr<Ui::MainWindow> ui_;
  BackgroundWork background_work_{this};
  window::Commands commands_{*this, background_work_};
  std::unique_ptr<StringListModel> addresses_model_;
  std::unique_ptr<StringListModel> domains_model_;
  std::optional<StringListModel::Change> changing_;
  QCheckBox* address_mode_ = nullptr;  // "Adressen erkennen"
  QCheckBox* free_mail_ = nullptr;     // "Freemail auslassen"
  QCheckBox* group_ = nullptr;         // "Subdomains zusammenfassen"
};

#endif  // DOMAINSAMMLER_UI_MAIN_WINDOW_H_
