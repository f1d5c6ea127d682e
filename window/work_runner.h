#ifndef DOMAINSAMMLER_WINDOW_WORK_RUNNER_H_
#define DOMAINSAMMLER_WINDOW_WORK_RUNNER_H_

#include <chrono>
#include <functional>
#include <thread>

#include "window/work_state.h"

namespace window {

// What a toolkit does while work runs in the background: it waits with
// the window's events flowing, and draws. Every call comes on the window's
// thread, except Wake().
class WorkPort {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~WorkPort() = default;

  // `work` is about to start: a busy cursor over the window.
  virtual void WorkBegins(WorkState& work) = 0;
  // Handles the window's events as they come, and returns once `until`
  // has passed or Wake() has been called since WorkBegins(), or earlier;
  // false when the application was asked to quit meanwhile.
  // TimePoint::max() waits for Wake().
  virtual bool HandleEventsUntil(TimePoint until) = 0;
  // Called on the worker's thread as the work ends: every
  // HandleEventsUntil() returns at once from now on, also one under way.
  virtual void Wake() = 0;
  // Shows the progress dialog of `work` over the window on the first call,
  // and draws what `work` says now; its "Abbrechen" calls work.Cancel().
  // The dialog is not modal, so that the window can still be closed.
  virtual void DrawProgress(WorkState& work) = 0;
  // The work has ended, or could not start: its dialog and the busy
  // cursor go, and a quit asked for meanwhile is handed on.
  virtual void WorkEnds() = 0;
};

// Runs a window's work on a worker thread, one piece at a time, and keeps
// the window live meanwhile, by the same rules on every toolkit: the
// progress dialog shows only after WorkState::dialog_delay() and is drawn
// every WorkState::kRedrawEvery; a quit stops the work; stopped work is
// broken off from a pipe write that nobody reads; an end of the session
// gives a save a moment to finish, then stops it.
class WorkRunner {
 public:
  using TimePoint = WorkPort::TimePoint;
  using Clock = std::function<TimePoint()>;

  // What the runner asks of the system; tests make it fail or watch it.
  struct System {
    // Starts a thread that runs `body`; throws std::system_error when the
    // system has no thread to give.
    std::function<std::thread(std::function<void()> body)> start_thread;
    std::function<void(std::thread::id)> break_off_pipe_write;
  };
  static System& system();
  // How often stopped work is broken off from a pipe write.
  static constexpr std::chrono::milliseconds kBreakOffEvery{50};

  WorkRunner(WorkPort& port, Clock clock);
  WorkRunner(const WorkRunner&) = delete;
  WorkRunner& operator=(const WorkRunner&) = delete;

  // Runs `work` on a worker thread and returns once it has ended. Throws
  // std::system_error when no thread can be started.
  // REQUIRES: no other work runs.
  void Run(WorkState& work);
  // The work under way; nullptr when none.
  WorkState* work() const { return work_; }

  // For the end of the session, which ends the program: lets a save under
  // way go on for up to `grace`, then stops it, which keeps the old file,
  // and returns once it has ended, handling events meanwhile. Other work
  // goes on: what it makes is lost with the program anyway, and kept if
  // the session goes on after all.
  void EndForSession(std::chrono::milliseconds grace);

 private:
  // Handles events, shows the progress dialog and draws it anew until
  // `work` has ended.
  void WaitWhileRunning(WorkState& work);
  // Handles events until the work has ended or `until` has passed; true
  // once the work has ended.
  bool WaitForEnd(TimePoint until);

  WorkPort& port_;
  Clock clock_;
  WorkState* work_ = nullptr;
  std::thread::id worker_;
};

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_WORK_RUNNER_H_
