/*
 * Runs an owner's jobs one after another on a second thread. job_ is the signal in both
 * directions: Run() sets it and wakes Serve(), and Serve() clears it and wakes Wait() or the
 * destructor.
 */
#include "core/internal/base/helper_thread.h"

#include <new>
#include <system_error>
#include <utility>

namespace core::internal {

HelperThread::HelperThread(JobRunner run_job)
    : run_job_(std::move(run_job)), thread_([this] { Serve(); }) {}

HelperThread::~HelperThread() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !job_; });
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HelperThread::Run(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    job_ = std::move(job);
  }
  changed_.notify_all();
}

void HelperThread::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !job_; });
  // The exchange clears the failure, so that the Wait() after the next job does not throw it
  // again.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void HelperThread::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return job_ || ending_; });
    if (!job_) return;
    // The job runs unlocked, so the owner can enter Wait() meanwhile; job_ stays set and keeps it
    // waiting.
    lock.unlock();
    try {
      if (run_job_) {
        run_job_(job_);
      } else {
        job_();
      }
    } catch (...) {
      // Needs no lock: the owner reads failure_ only after it has seen job_ empty under the mutex.
      failure_ = std::current_exception();
    }
    lock.lock();
    job_ = nullptr;
    changed_.notify_all();
  }
}

std::unique_ptr<HelperThread> StartHelperOrNull(const HelperStarter& start) {
  try {
    return start ? start() : std::make_unique<HelperThread>();
  } catch (const std::system_error&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace core::internal
