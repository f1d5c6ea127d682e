#include "ui/main.h"

#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <string_view>

#include "core/domain_collection.h"
#include "core/line_files.h"
#include "ui/application.h"

namespace {

// Qt's own dialog behaves alike on every desktop. No overwrite question, no
// default suffix, and a typed name of a missing file is accepted, so that it
// fails only when it is loaded.
QFileDialog* MakeFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                            const QString& description) {
  auto* dialog = new QFileDialog(parent);
  dialog->setOptions(QFileDialog::DontUseNativeDialog |
                     QFileDialog::DontConfirmOverwrite |
                     QFileDialog::HideNameFilterDetails);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(QFileDialog::AnyFile);
  // "*" rather than "*.*": here "*.*" would hide names without a dot.
  dialog->setNameFilter(description + QStringLiteral(" (*)"));
  return dialog;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      Open(MakeFileDialog(this, QFileDialog::AcceptOpen,
                          QStringLiteral("Alle Dateien"))),
      Save(MakeFileDialog(this, QFileDialog::AcceptSave,
                          QStringLiteral("alle Dateien"))),
      addresses_model_(std::make_unique<StringListModel>(addresses_)),
      domains_model_(std::make_unique<StringListModel>(domains_)) {
  setupUi(this);
  Open->setObjectName(QStringLiteral("Open"));
  Save->setObjectName(QStringLiteral("Save"));
  move(233, 103);
  ListBox1->setModel(addresses_model_.get());
  ListBox2->setModel(domains_model_.get());
  ausnahmen->setText(QString::fromLatin1(core::kDefaultExceptions.data(),
                                         core::kDefaultExceptions.size()));
  connect(Button1, &QPushButton::clicked, this, [this] {
    Application::RunCommand([this] { Button1Click(Button1); });
  });
  connect(Button2, &QPushButton::clicked, this, [this] {
    Application::RunCommand([this] { Button2Click(Button2); });
  });
}

TForm1::~TForm1() = default;

std::string TForm1::ChooseFile(QFileDialog& dialog, QString& last_choice) {
  if (!last_choice.isEmpty()) dialog.selectFile(last_choice);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  last_choice = dialog.selectedFiles().constFirst();
  return QFile::encodeName(last_choice).toStdString();
}

void TForm1::Button1Click(QObject* /*Sender*/) {
  const std::string file_name = ChooseFile(*Open, open_choice_);
  if (file_name.empty()) return;
  const StringListModel::Change change(*addresses_model_);
  core::LoadLinesFromFile(addresses_, file_name);
}

void TForm1::Button2Click(QObject* /*Sender*/) {
  {
    const QByteArray exceptions = ausnahmen->text().toLatin1();
    const StringListModel::Change change(*domains_model_);
    core::CollectDomains(
        addresses_,
        std::string_view(exceptions.constData(),
                         static_cast<std::size_t>(exceptions.size())),
        domains_);
  }
  const std::string file_name = ChooseFile(*Save, save_choice_);
  if (file_name.empty()) return;
  core::SaveLinesToFile(domains_, file_name);
}
