#ifndef DOMAINSAMMLER_UI_SINGLE_INSTANCE_H_
#define DOMAINSAMMLER_UI_SINGLE_INSTANCE_H_

#include <QLocalServer>
#include <QObject>
#include <string>
#include <vector>

class MainWindow;

// One window per user: a later start of the program hands its files to the
// window that is open already, which loads them and comes to the front, so
// that the domains go on accumulating in one list. The start and the window
// meet at a local socket in the user's own runtime folder.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // Hands `files` (absolute paths, as bytes) to the window open already;
  // false when there is none.
  static bool HandOver(const std::vector<std::string>& files);

  // Takes what later starts hand over, for `window`.
  explicit SingleInstance(MainWindow& window);

 private:
  void TakeHandOver();

  MainWindow& window_;
  QLocalServer server_;
};

#endif  // DOMAINSAMMLER_UI_SINGLE_INSTANCE_H_
