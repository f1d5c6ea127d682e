#ifndef DOMAINSAMMLER_WINDOW_WORK_STATE_H_
#define DOMAINSAMMLER_WINDOW_WORK_STATE_H_

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "core/progress.h"
#include "window/texts.h"

namespace window {

// What one long operation shares between its worker thread and the window
// that waits for it: how far it has got, whether the user asked it to stop,
// and how it ended. The worker calls Run(); the window reads the counts and
// asks to stop through atomics only, and calls Outcome() once the worker's
// thread has been joined.
class WorkState {
 public:
  // Runs `work` on the calling thread, the worker's, handing it the Progress
  // to report to; keeps what it throws for Outcome().
  void Run(const std::function<void(const core::Progress&)>& work);

  // Asks the work to stop, as "Abbrechen" does.
  void Cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }
  bool finished() const { return finished_; }

  // What the progress dialog says below `label`: what the work has done,
  // counted in `unit`.
  std::string Text(const std::string& label, ProgressUnit unit) const;
  // How far the work has got, in thousandths; nullopt while the end is
  // unknown.
  std::optional<int> Thousandths(ProgressUnit unit) const;

  // How the work ended: false when it was stopped; rethrows what it threw,
  // except core::Cancelled. REQUIRES: Run() has returned.
  bool Outcome() const;

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
  bool stopped_ = false;
  std::exception_ptr thrown_;
};

// Points `running` at `work` for as long as it lives: how a window knows
// that work is under way, and drops the commands given meanwhile.
template <typename Work>
class MarkRunning {
 public:
  MarkRunning(Work*& running, Work& work) : running_(running) {
    running_ = &work;
  }
  MarkRunning(const MarkRunning&) = delete;
  MarkRunning& operator=(const MarkRunning&) = delete;
  ~MarkRunning() { running_ = nullptr; }

 private:
  Work*& running_;
};

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_WORK_STATE_H_
