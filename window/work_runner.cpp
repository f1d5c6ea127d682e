#include "window/work_runner.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/line_files.h"

namespace window {

WorkRunner::System& WorkRunner::system() {
  static System system{
      [](std::function<void()> body) { return std::thread(std::move(body)); },
      core::BreakOffPipeWrite};
  return system;
}

WorkRunner::WorkRunner(WorkPort& port, Clock clock)
    : port_(port), clock_(std::move(clock)) {}

void WorkRunner::Run(WorkState& work) {
  work_ = &work;
  std::thread worker;
  try {
    port_.WorkBegins(work);
    worker = system().start_thread([this, &work] {
      work.Run();
      port_.Wake();
    });
  } catch (...) {
    work_ = nullptr;
    port_.WorkEnds();
    throw;
  }
  worker_ = worker.get_id();
  // However the wait ends, also by a failure to draw: the work must not
  // outlive its state. Stopping ended work changes nothing.
  struct Ended {
    ~Ended() {
      runner.work_->Cancel();
      worker.join();
      runner.work_ = nullptr;
      runner.port_.WorkEnds();
    }
    WorkRunner& runner;
    std::thread& worker;
  } ended{*this, worker};
  WaitWhileRunning(work);
}

void WorkRunner::WaitWhileRunning(WorkState& work) {
  const TimePoint started = clock_();
  std::optional<TimePoint> drawn;
  for (;;) {
    // Until the dialog shows, the window does nothing but wait: no work of
    // its own to compete with the worker's.
    const TimePoint next = drawn ? *drawn + WorkState::kRedrawEvery
                           : work.cancelled()
                               ? TimePoint::max()
                               : started + WorkState::dialog_delay();
    if (WaitForEnd(next)) return;
    const TimePoint now = clock_();
    if (drawn || work.ShowsDialog(now - started)) {
      port_.DrawProgress(work);
      drawn = now;
    }
  }
}

bool WorkRunner::WaitForEnd(TimePoint until) {
  while (!work_->finished()) {
    TimePoint next = until;
    if (work_->cancelled()) {
      system().break_off_pipe_write(worker_);
      next = std::min(next, clock_() + kBreakOffEvery);
    }
    if (!port_.HandleEventsUntil(next)) work_->Cancel();
    if (clock_() >= until) return work_->finished();
  }
  return true;
}

void WorkRunner::EndForSession(std::chrono::milliseconds grace) {
  if (work_ == nullptr || work_->kind() != WorkKind::kSave) return;
  if (WaitForEnd(clock_() + grace)) return;
  work_->Cancel();
  WaitForEnd(TimePoint::max());
}

}  // namespace window
