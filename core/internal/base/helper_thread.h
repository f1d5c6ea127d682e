#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_HELPER_THREAD_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_HELPER_THREAD_H_

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace core::internal {

// A second thread that runs one job at a time for its owner, who hands a
// job over, does its own share meanwhile and then waits for it. Whatever
// the job touches is the owner's again once Wait() has returned.
//
// Jobs often come in quick succession, a few hundred microseconds each,
// and waking a sleeping thread takes tens of them: so the helper, after a
// job, and the owner, in Wait(), watch for the other for a short while
// (kWatchFor) before they sleep.
class HelperThread {
 public:
  // Runs each job as `run_job(job)` does; tests make jobs fail so.
  using JobRunner = std::function<void(const std::function<void()>& job)>;

  // Throws std::system_error when no thread can be started.
  explicit HelperThread(JobRunner run_job = {});
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  // Waits for a running job, then ends the thread.
  ~HelperThread();

  // Starts `job`. REQUIRES: no job runs.
  void Run(std::function<void()> job);

  // Waits until the job has run; rethrows what it threw.
  void Wait();

 private:
  enum class State { kIdle, kJob, kEnding };

  void Serve();
  // Waits until the state is not `state`, watching first, then asleep.
  void AwaitChangeFrom(State state);
  void Set(State state);

  const JobRunner run_job_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Changed under `mutex_`, so that a sleeper cannot miss it; read without
  // it while watching. kJob while a job waits or runs.
  std::atomic<State> state_ = State::kIdle;
  std::function<void()> job_;   // the owner's while kIdle, else the helper's
  std::exception_ptr failure_;  // as `job_`
  std::thread thread_;  // last, so that it starts with the rest in place
};

// Starts a helper thread; throws std::system_error when none can start.
// Tests stand in their own.
using HelperStarter = std::function<std::unique_ptr<HelperThread>()>;

// The helper that `start` (by default a plain HelperThread) starts, or null
// when no thread can start, for want of threads or of memory: the caller
// then does all the work itself.
std::unique_ptr<HelperThread> StartHelperOrNull(
    const HelperStarter& start = {});

// How many threads a job split `most` ways at most takes on this machine:
// one per hardware thread, two where the system does not tell.
int ThreadsToUse(int most);

// The owner of a job and the helpers that run its parts beside it: member
// 0 is the owner's thread, members 1 and on are helpers. Whatever a part
// touches is the owner's again once RunAll() has returned.
class HelperTeam {
 public:
  // Starts up to `helpers` helpers as `start` does; fewer where no more
  // start, for want of threads or of memory.
  HelperTeam(int helpers, const HelperStarter& start = {});

  // The owner and the helpers that started.
  int size() const { return static_cast<int>(helpers_.size()) + 1; }

  // Runs `part(member)` for every member at once, the owner's on this
  // thread, and returns once all have run; then rethrows the first failure
  // by member.
  void RunAll(const std::function<void(int member)>& part);

 private:
  std::vector<std::unique_ptr<HelperThread>> helpers_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_HELPER_THREAD_H_
