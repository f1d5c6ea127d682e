#include "ui/application.h"

#include <QAccessible>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <csignal>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/line_files.h"
#include "ui/list_accessibility.h"
#include "window/start_up.h"

namespace {

// `text` with a place to wrap after every "/" of a long word, and after
// every kLongWord characters of it that hold none; short words stay as
// they are.
QString WithBreaks(const QString& text) {
  constexpr int kLongWord = 40;
  constexpr QChar kBreak(0x200B);  // zero width space
  QStringList words = text.split(QLatin1Char(' '));
  for (QString& word : words) {
    if (word.size() <= kLongWord) continue;
    QString broken;
    int run = 0;
    for (const QChar c : std::as_const(word)) {
      broken += c;
      if (c == QLatin1Char('/') || ++run >= kLongWord) {
        broken += kBreak;
        run = 0;
      }
    }
    word = broken;
  }
  return words.join(QLatin1Char(' '));
}

// A box over the active window with the application's title, which wraps
// long file names too.
// A box over the active window, with the application's title.
class Box : public QMessageBox {
 public:
  Box(QMessageBox::Icon icon, const QString& text,
      QMessageBox::StandardButtons buttons = QMessageBox::NoButton)
      : QMessageBox(icon, TitleOfApplication(), text, buttons,
                    QApplication::activeWindow()) {
    // A long file name has no blank to wrap at: without these it widens
    // the box past its limit, where the end of the name is cut off.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      label->setText(WithBreaks(text));
    }
  }

 private:
  static QString TitleOfApplication() {
    const auto* application =
        qobject_cast<Application*>(QCoreApplication::instance());
    return application != nullptr ? application->title() : QString();
  }
};

int AskInBox(QMessageBox::Icon icon, const QString& text,
             QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton chosen) {
  Box box(icon, text, buttons);
  box.setDefaultButton(chosen);
  return box.exec();
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(QString::fromStdString(
          window::ApplicationTitle(applicationFilePath().toStdString()))) {
  // A reader that goes away during a save gives a failure box, not the
  // end of the program and of its lists.
  std::signal(SIGPIPE, SIG_IGN);
  core::CleanUpSavesOnSignals();
  setWindowIcon(QIcon(QStringLiteral(":/icons/domainsammler.xpm")));
  QAccessible::installFactory(UniformListAccessibleFactory);
  // Every text of the program's own is German, so Qt's dialogs, boxes and
  // numbers are German too, whatever the desktop's language.
  const QLocale german(QLocale::German, QLocale::Germany);
  QLocale::setDefault(german);
  auto* translator = new QTranslator(this);
  if (translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(translator);
  }
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("Microsoft Sans Serif"),
       QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

void Application::ShowFailure(const core::Failure& failure) {
  AskInBox(QMessageBox::Critical, QString::fromStdString(failure.ForDisplay()),
           QMessageBox::Ok, QMessageBox::Ok);
}

bool Application::Offer(const std::string& text, const std::string& action) {
  Box box(QMessageBox::Information, QString::fromStdString(text));
  QPushButton* const chosen =
      box.addButton(QString::fromStdString(action), QMessageBox::AcceptRole);
  box.setEscapeButton(
      box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
  box.setDefaultButton(chosen);
  box.exec();
  return box.clickedButton() == chosen;
}

bool Application::Confirm(const std::string& question) {
  return AskInBox(QMessageBox::Warning, QString::fromStdString(question),
                  QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::No) == QMessageBox::Yes;
}
