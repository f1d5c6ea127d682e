#ifndef DOMAINSAMMLER_CORE_INTERNAL_HELPER_THREAD_H_
#define DOMAINSAMMLER_CORE_INTERNAL_HELPER_THREAD_H_

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace core::internal {

// A second thread that runs one job at a time for its owner, who hands a
// job over, does its own share meanwhile and then waits for it. Whatever
// the job touches is the owner's again once Wait() has returned.
class HelperThread {
 public:
  // Throws std::system_error when no thread can be started.
  HelperThread();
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

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;  // set while a job waits or runs
  std::exception_ptr failure_;
  bool ending_ = false;
  std::thread thread_;  // last, so that it starts with the rest in place
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_HELPER_THREAD_H_
