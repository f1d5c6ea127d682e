#ifndef DOMAINSAMMLER_UI_BACKGROUND_WORK_H_
#define DOMAINSAMMLER_UI_BACKGROUND_WORK_H_

#include <QString>
#include <functional>
#include <thread>

#include "core/progress.h"
#include "window/work_state.h"

class QProgressDialog;
class QWidget;

// Runs one long operation on a worker thread while the window stays live:
// a busy cursor at once and, once it lasts longer than a second, a progress
// dialog with "Abbrechen". The dialog is not modal, so that the window can
// still be closed, which stops the work; its owner ignores its commands
// meanwhile. The worker and the window share a window::WorkState; what the
// work made is the window's again once its thread has been joined.
class BackgroundWork {
 public:
  // What progress counts; kNone shows only that the work goes on.
  using Unit = window::ProgressUnit;

  // Starts a thread that runs `body`; throws std::system_error when the
  // system has no thread to give.
  using ThreadStarter = std::thread (*)(std::function<void()> body);

  // `label` says what is being done, and names the progress dialog; `unit`
  // what progress counts.
  BackgroundWork(QWidget* parent, QString label, Unit unit);
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  ~BackgroundWork();

  // Runs `work`, handing it the Progress to report to, and returns once it
  // has ended: false when it was stopped, true otherwise. Rethrows here what
  // `work` threw, except core::Cancelled, and std::system_error when no
  // thread can be started. REQUIRES: called once.
  bool Run(const std::function<void(const core::Progress&)>& work);

  // Asks the work to stop, as "Abbrechen" does.
  void Cancel() { state_.Cancel(); }

  // How long work runs before its progress dialog shows; tests shorten it.
  static void SetShowProgressAfter(int milliseconds);

  // How the worker thread is started; tests make it fail. nullptr puts
  // back the default.
  static void SetThreadStarter(ThreadStarter starter);

 private:
  void ShowProgress(QProgressDialog& dialog) const;

  QWidget* parent_;
  QString label_;
  Unit unit_;
  window::WorkState state_;
};

#endif  // DOMAINSAMMLER_UI_BACKGROUND_WORK_H_
