#include "ui/application.h"

#include <QAccessible>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <new>
#include <string>

#include "core/failure.h"
#include "ui/application_title.h"
#include "ui/list_accessibility.h"

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(ApplicationTitle(applicationFilePath())) {
  setWindowIcon(QIcon(QStringLiteral(":/icons/domainsammler.xpm")));
  QAccessible::installFactory(UniformListAccessibleFactory);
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
    ShowFailure(failure);
  } catch (const std::bad_alloc&) {
    ShowFailure(core::Failure::OutOfMemory());
  }
}

void Application::ShowFailure(const core::Failure& failure) {
  const std::string shown = failure.ForDisplay();
  const auto* application = qobject_cast<Application*>(instance());
  QMessageBox::critical(
      activeWindow(), application != nullptr ? application->title() : QString(),
      QString::fromStdString(shown));
}
