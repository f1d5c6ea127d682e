#ifndef DOMAINSAMMLER_UI_SINGLE_INSTANCE_H_
#define DOMAINSAMMLER_UI_SINGLE_INSTANCE_H_

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <string>
#include <vector>

class MainWindow;

// One window per user: a later start of the program hands its files to the
// window that is open already, which loads them and comes to the front, so
// that the domains go on accumulating in one list. The start that becomes
// the window holds a lock file for as long as it runs, so that of starts at
// the same moment exactly one becomes it; they meet at a local socket
// beside the lock, in the user's own runtime folder.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  SingleInstance();

  // Hands `files` (absolute paths, as bytes) to the window, waiting for one
  // that another start is making; false when this start is to become the
  // window itself.
  bool HandOver(const std::vector<std::string>& files);

  // Takes what later starts hand over, for `window`, once HandOver() has
  // said that this start becomes it.
  void Serve(MainWindow& window);

 private:
  void TakeHandOver();

  QLockFile lock_;
  QLocalServer server_;
  MainWindow* window_ = nullptr;
};

#endif  // DOMAINSAMMLER_UI_SINGLE_INSTANCE_H_
