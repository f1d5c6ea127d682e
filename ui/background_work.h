#ifndef DOMAINSAMMLER_UI_BACKGROUND_WORK_H_
#define DOMAINSAMMLER_UI_BACKGROUND_WORK_H_

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "core/progress.h"

class QProgressDialog;
class QWidget;

// Runs one long operation on a worker thread while the window stays live:
// a busy cursor at once and, once it lasts longer than a second, a progress
// dialog with "Abbrechen". The dialog is not modal, so that the window can
// still be closed, which stops the work; its owner ignores its commands
// meanwhile. The worker and the window share only atomics;
// what the work produced is handed over when its thread has been joined.
class BackgroundWork {
 public:
  // What progress counts; kNone shows only that the work goes on.
  enum class Unit { kBytes, kLines, kNone };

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
  void Cancel() { cancelled_ = true; }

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
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
};

#endif  // DOMAINSAMMLER_UI_BACKGROUND_WORK_H_
