#ifndef DOMAINSAMMLER_UI_BACKGROUND_WORK_H_
#define DOMAINSAMMLER_UI_BACKGROUND_WORK_H_

#include <functional>
#include <thread>

#include "window/work_state.h"

class QWidget;

// Runs one long operation on a worker thread while the window stays live:
// a busy cursor at once and, when window::WorkState says so, a progress
// dialog with "Abbrechen". The dialog is not modal, so that the window can
// still be closed, which stops the work. What the work made is the
// window's again once its thread has been joined.
class BackgroundWork {
 public:
  // Starts a thread that runs `body`; throws std::system_error when the
  // system has no thread to give.
  using ThreadStarter = std::thread (*)(std::function<void()> body);

  // Runs `work` and returns once it has ended; throws std::system_error
  // when no thread can be started. `parent` owns the progress dialog.
  static void Run(QWidget* parent, window::WorkState& work);

  // How the worker thread is started; tests make it fail. nullptr puts
  // back the default.
  static void SetThreadStarter(ThreadStarter starter);
};

#endif  // DOMAINSAMMLER_UI_BACKGROUND_WORK_H_
