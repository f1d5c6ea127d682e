#ifndef DOMAINSAMMLER_UI_MAIN_H_
#define DOMAINSAMMLER_UI_MAIN_H_

#include <QString>
#include <QWidget>
#include <memory>

#include "core/string_list.h"
#include "ui/string_list_model.h"
#include "ui_main.h"

class QFileDialog;

// The main window: the address list, the collected domains, the two
// commands and the exceptions field. ListBox1, ListBox2, Button1, Button2
// and ausnahmen come from main.ui.
class TForm1 : public QWidget, private Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

 private:
  // "laden": replaces the address list by the lines of a chosen file.
  void Button1Click(QObject* Sender);
  // "Button2": collects the new domains, then saves all of them.
  void Button2Click(QObject* Sender);

  // Shows `dialog` with the name last chosen in it; the chosen file's path
  // as bytes, or an empty string when the user cancels.
  static std::string ChooseFile(QFileDialog& dialog, QString& last_choice);

  QFileDialog* Open;
  QFileDialog* Save;
  QString open_choice_;
  QString save_choice_;

  core::StringList addresses_{core::StringList::Order::kAsAdded,
                              StringListModel::kMaxRows};
  core::StringList domains_{core::StringList::Order::kSorted,
                            StringListModel::kMaxRows};
  std::unique_ptr<StringListModel> addresses_model_;
  std::unique_ptr<StringListModel> domains_model_;
};

#endif  // DOMAINSAMMLER_UI_MAIN_H_
