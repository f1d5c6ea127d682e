#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_HELPER_THREAD_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_HELPER_THREAD_H_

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
  void Serve();

  const JobRunner run_job_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;  // set while a job waits or runs
  std::exception_ptr failure_;
  bool ending_ = false;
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
