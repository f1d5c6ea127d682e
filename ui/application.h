#ifndef DOMAINSAMMLER_UI_APPLICATION_H_
#define DOMAINSAMMLER_UI_APPLICATION_H_

#include <QApplication>
#include <QString>
#include <functional>

#include "core/failure.h"

// The application object. Commands run through it, and it reports the
// failures that escape them, so that no exception crosses Qt's own code.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);

  // The caption of failure boxes (see ApplicationTitle()).
  QString title() const { return title_; }

  // Runs `command`; a failure or any other exception that escapes it is
  // shown by ShowFailure() and the program goes on.
  static void RunCommand(const std::function<void()>& command);

  // Shows `failure` in a critical message box with the title as caption;
  // returns when the user closes it.
  static void ShowFailure(const core::Failure& failure);

 private:
  QString title_;
};

#endif  // DOMAINSAMMLER_UI_APPLICATION_H_
