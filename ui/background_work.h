#ifndef DOMAINSAMMLER_UI_BACKGROUND_WORK_H_
#define DOMAINSAMMLER_UI_BACKGROUND_WORK_H_

#include <QObject>
#include <QProgressDialog>
#include <QSocketNotifier>
#include <atomic>
#include <memory>
#include <vector>

#include "window/work_runner.h"

class QEventLoop;
class QWidget;

// What Qt does while window::WorkRunner runs work: a busy cursor, a
// progress dialog over `parent`, and event loops that end at a deadline,
// when the work ends, or when the application quits.
class BackgroundWork : public QObject, public window::WorkPort {
 public:
  // Throws std::system_error when the system has no event file to give.
  explicit BackgroundWork(QWidget* parent);
  ~BackgroundWork() override;

  void WorkBegins(window::WorkState& work) override;
  bool HandleEventsUntil(TimePoint until) override;
  void Wake() override;
  void DrawProgress(window::WorkState& work) override;
  void WorkEnds() override;

 private:
  // An event loop under way, and whether it was ended here rather than by
  // a quit.
  struct Loop {
    QEventLoop& loop;
    bool ended_here = false;
  };
  void EndLoops();

  QWidget* parent_;
  // Written by Wake(), so that the worker never touches a Qt object.
  int wake_file_;
  QSocketNotifier* woken_by_file_;
  std::unique_ptr<QProgressDialog> dialog_;
  std::vector<Loop*> loops_;  // nested, innermost last
  std::atomic<bool> woken_{false};
};

#endif  // DOMAINSAMMLER_UI_BACKGROUND_WORK_H_
