#include "ui/application.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <new>
#include <string>

#include "core/failure.h"
#include "core/messages.h"
#include "ui/application_title.h"

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(ApplicationTitle(applicationFilePath())) {
  setWindowIcon(QIcon(QStringLiteral(":/icons/domainsammler.xpm")));
  // The file dialogs and message boxes speak the desktop's language.
  auto* translator = new QTranslator(this);
  if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(translator);
  }
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("Microsoft Sans Serif"),
       QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

void Application::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const core::Failure& failure) {
    ShowFailure(QString::fromUtf8(failure.what()));
  } catch (const std::bad_alloc&) {
    ShowFailure(QString::fromUtf8(core::messages::kOutOfMemory.data(),
                                  core::messages::kOutOfMemory.size()));
  }
}

void Application::ShowFailure(const QString& message) {
  const std::string shown = core::messages::ForDisplay(message.toStdString());
  const auto* application = qobject_cast<Application*>(instance());
  QMessageBox::critical(
      activeWindow(), application != nullptr ? application->title() : QString(),
      QString::fromStdString(shown));
}
