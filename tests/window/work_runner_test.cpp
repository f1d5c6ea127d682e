#include "window/work_runner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <semaphore>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/progress.h"

namespace window {
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;
using TimePoint = WorkPort::TimePoint;

// A toolkit without a window, on a clock of its own: each wait is the
// next step of a script, in which time passes or something happens. It
// writes down what the runner asked of it.
class FakeToolkit : public WorkPort {
 public:
  using Step = std::function<bool(TimePoint until)>;

  void WorkBegins(WorkState&) override {
    log.push_back("begins");
    woken_ = false;
  }
  bool HandleEventsUntil(TimePoint until) override {
    log.push_back(until == TimePoint::max()
                      ? "wait"
                      : "wait " + std::to_string((until - now) / 1ms) + " ms");
    if (script.empty()) {
      ADD_FAILURE() << "the script ended before the work";
      EndWork();
      return true;
    }
    const Step step = std::move(script.front());
    script.pop_front();
    return step(until);
  }
  void Wake() override {
    const std::lock_guard lock(mutex_);
    woken_ = true;
    woke_.notify_all();
  }
  void DrawProgress(WorkState&) override {
    if (draw_fails) throw std::bad_alloc();
    log.push_back("draw");
  }
  void WorkEnds() override { log.push_back("ends"); }

  // Lets the work end, and waits until it has, as a real toolkit would.
  void EndWork() {
    let_end.release();
    std::unique_lock lock(mutex_);
    woke_.wait(lock, [this] { return woken_; });
  }

  TimePoint now{};
  std::deque<Step> script;
  bool draw_fails = false;
  Log log;
  std::binary_semaphore let_end{0};  // what the work waits for

 private:
  std::mutex mutex_;
  std::condition_variable woke_;
  bool woken_ = false;
};

class WorkRunnerTest : public ::testing::Test {
 protected:
  using Step = FakeToolkit::Step;

  WorkRunnerTest() {
    WorkRunner::system().break_off_pipe_write = [this](std::thread::id id) {
      broken_off_.push_back(id);
    };
  }
  ~WorkRunnerTest() override { WorkRunner::system() = saved_system_; }

  // Work that waits until the script lets it end, then ends as its
  // progress says: stopped, or done.
  WorkState MakeWork(WorkKind kind = WorkKind::kLoad) {
    return WorkState(kind, "Domains werden gespeichert", ProgressUnit::kNone,
                     [this](const core::Progress& progress) {
                       worker_ = std::this_thread::get_id();
                       toolkit_.let_end.acquire();
                       if (!progress(1, 2)) throw core::Cancelled();
                     });
  }
  // Steps of the script. The time passes up to the deadline.
  Step Passes() {
    return [this](TimePoint until) {
      toolkit_.now = until;
      return true;
    };
  }
  // The work ends, and the wait returns once the toolkit has been woken.
  Step Ends() {
    return [this](TimePoint) {
      toolkit_.EndWork();
      return true;
    };
  }
  // `happens` happens, and no time passes.
  static Step Meanwhile(std::function<void()> happens) {
    return [happens = std::move(happens)](TimePoint) {
      happens();
      return true;
    };
  }

  const WorkRunner::System saved_system_ = WorkRunner::system();
  FakeToolkit toolkit_;
  WorkRunner runner_{toolkit_, [this] { return toolkit_.now; }};
  std::thread::id worker_;
  std::vector<std::thread::id> broken_off_;
};

// The dialog shows only once the work has run for the delay, so that
// quick work never flashes one, and is drawn anew every kRedrawEvery.
TEST_F(WorkRunnerTest, DialogShowsAfterTheDelayAndIsDrawnAtItsPace) {
  static_assert(WorkState::kRedrawEvery == 50ms);
  ASSERT_EQ(WorkState::dialog_delay(), 1000ms);
  WorkState quick = MakeWork();
  toolkit_.script = {Ends()};
  runner_.Run(quick);
  EXPECT_EQ(toolkit_.log, (Log{"begins", "wait 1000 ms", "ends"}));

  toolkit_.log.clear();
  WorkState slow = MakeWork();
  toolkit_.script = {Passes(), Passes(), Meanwhile([] {}), Passes(), Ends()};
  runner_.Run(slow);
  EXPECT_EQ(toolkit_.log,
            (Log{"begins", "wait 1000 ms", "draw", "wait 50 ms", "draw",
                 // an event: the wait goes on to the same deadline
                 "wait 50 ms", "wait 50 ms", "draw", "wait 50 ms", "ends"}));
  EXPECT_TRUE(slow.Outcome());
  EXPECT_EQ(runner_.work(), nullptr);
}

// "Abbrechen" just before the dialog shows: none shows, and the worker is
// broken off from a pipe write at every kBreakOffEvery until it ends; a
// quit stops the work the same way.
TEST_F(WorkRunnerTest, StoppedWorkIsBrokenOffUntilItEnds) {
  static_assert(WorkRunner::kBreakOffEvery == 50ms);
  WorkState work = MakeWork();
  toolkit_.script = {Meanwhile([&] {
                       toolkit_.now += 990ms;
                       work.Cancel();
                     }),
                     Passes(), Passes(), Ends()};
  runner_.Run(work);
  EXPECT_EQ(toolkit_.log, (Log{"begins", "wait 1000 ms", "wait 10 ms",
                               "wait 50 ms", "wait 50 ms", "ends"}));
  EXPECT_FALSE(work.Outcome());
  EXPECT_EQ(broken_off_, std::vector<std::thread::id>(3, worker_));

  toolkit_.log.clear();
  WorkState quit = MakeWork();
  toolkit_.script = {[](TimePoint) { return false; }, Ends()};
  runner_.Run(quit);
  EXPECT_EQ(toolkit_.log,
            (Log{"begins", "wait 1000 ms", "wait 50 ms", "ends"}));
  EXPECT_FALSE(quit.Outcome());
}

// The end of the session gives a save kSaveGraceOnSessionEnd to finish,
// then stops it; other work goes on.
TEST_F(WorkRunnerTest, SessionEndGivesASaveItsGraceOnly) {
  struct Case {
    WorkKind kind;
    bool ends_in_grace;
    Log log;
    bool done;
  };
  const Case cases[] = {
      {WorkKind::kSave,
       true,
       {"begins", "wait 1000 ms", "wait 2000 ms", "ends"},
       true},
      {WorkKind::kSave,
       false,
       {"begins", "wait 1000 ms", "wait 2000 ms", "wait 50 ms", "ends"},
       false},
      {WorkKind::kLoad, true, {"begins", "wait 1000 ms", "ends"}, true},
  };
  for (const Case& c : cases) {
    toolkit_.log.clear();
    WorkState work = MakeWork(c.kind);
    toolkit_.script = {[&](TimePoint) {
      runner_.EndForSession(2000ms);
      if (c.kind != WorkKind::kSave) Ends()({});
      return true;
    }};
    if (!c.ends_in_grace) toolkit_.script.push_back(Passes());
    if (c.kind == WorkKind::kSave) toolkit_.script.push_back(Ends());
    runner_.Run(work);
    EXPECT_EQ(toolkit_.log, c.log) << static_cast<int>(c.kind);
    EXPECT_EQ(work.Outcome(), c.done);
  }
}

// A thread the system cannot give, or a dialog that cannot be drawn, ends
// the run with that failure; the work never outlives it.
TEST_F(WorkRunnerTest, FailureToStartOrDrawEndsTheRun) {
  WorkRunner::system().start_thread = [](std::function<void()>) -> std::thread {
    throw std::system_error(
        std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  WorkState unstarted = MakeWork();
  EXPECT_THROW(runner_.Run(unstarted), std::system_error);
  EXPECT_EQ(toolkit_.log, (Log{"begins", "ends"}));
  EXPECT_EQ(runner_.work(), nullptr);
  EXPECT_FALSE(unstarted.finished());

  WorkRunner::system().start_thread = saved_system_.start_thread;
  toolkit_.log.clear();
  toolkit_.draw_fails = true;
  WorkState drawn = MakeWork();
  toolkit_.script = {[this](TimePoint until) {
    toolkit_.now = until;
    toolkit_.let_end
        .release();  // the work may end before the drawing, or after
    return true;
  }};
  EXPECT_THROW(runner_.Run(drawn), std::bad_alloc);
  EXPECT_TRUE(drawn.finished());
  EXPECT_EQ(toolkit_.log, (Log{"begins", "wait 1000 ms", "ends"}));
}

}  // namespace
}  // namespace window
