#include "core/internal/base/helper_thread.h"

#include <algorithm>
#include <exception>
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
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void HelperThread::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return job_ || ending_; });
    if (!job_) return;
    lock.unlock();
    try {
      if (run_job_) {
        run_job_(job_);
      } else {
        job_();
      }
    } catch (...) {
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

int ThreadsToUse(int most) {
  const unsigned hardware = std::thread::hardware_concurrency();
  const int known =
      hardware == 0 ? 2 : static_cast<int>(std::min(hardware, 1024u));
  return std::clamp(known, 1, std::max(most, 1));
}

HelperTeam::HelperTeam(int helpers, const HelperStarter& start) {
  try {
    helpers_.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
  } catch (const std::bad_alloc&) {
    return;  // the owner does all the work
  }
  for (int i = 0; i < helpers; ++i) {
    std::unique_ptr<HelperThread> helper = StartHelperOrNull(start);
    if (!helper) break;
    helpers_.push_back(std::move(helper));
  }
}

void HelperTeam::RunAll(const std::function<void(int member)>& part) {
  for (std::size_t i = 0; i < helpers_.size(); ++i) {
    const int member = static_cast<int>(i) + 1;
    helpers_[i]->Run([&part, member] { part(member); });
  }
  std::exception_ptr failure;
  try {
    part(0);
  } catch (...) {
    failure = std::current_exception();
  }
  // Every helper is waited for, failed or not: its part uses the caller's
  // objects.
  for (const std::unique_ptr<HelperThread>& helper : helpers_) {
    try {
      helper->Wait();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace core::internal
