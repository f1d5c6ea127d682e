#ifndef DOMAINSAMMLER_UI_APPLICATION_H_
#define DOMAINSAMMLER_UI_APPLICATION_H_

#include <QApplication>
#include <QString>
#include <string>

#include "core/failure.h"

// The application object: German throughout, and the box that reports a
// failure.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);

  // The caption of failure boxes (see window::ApplicationTitle()).
  QString title() const { return title_; }

  // Shows `failure` in a critical message box with the title as caption;
  // returns when the user closes it.
  static void ShowFailure(const core::Failure& failure);
  // Asks `question` (UTF-8) with "Ja" and "Nein", "Nein" chosen at first;
  // true for "Ja".
  static bool Confirm(const std::string& question);
  // Offers `action` for what `text` tells of, with "Abbrechen" beside it;
  // true for `action`.
  static bool Offer(const std::string& text, const std::string& action);

 private:
  QString title_;
};

#endif  // DOMAINSAMMLER_UI_APPLICATION_H_
