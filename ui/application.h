#ifndef DOMAINSAMMLER_UI_APPLICATION_H_
#define DOMAINSAMMLER_UI_APPLICATION_H_

#include <QApplication>
#include <QString>
#include <functional>

// The application object. Commands run through it, and it reports the
// failures that escape them, so that no exception crosses Qt's own code.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);

  // The caption of failure boxes (see ApplicationTitle()).
  QString title() const { return title_; }

  // Runs `command`; a failure that escapes it is shown by ShowFailure() and
  // the program goes on.
  static void RunCommand(const std::function<void()>& command);

  // Shows `message` in a critical message box with the title as caption and
  // a final "." added by the usual rule; returns when the user closes it.
  static void ShowFailure(const QString& message);

 private:
  QString title_;
};

#endif  // DOMAINSAMMLER_UI_APPLICATION_H_
