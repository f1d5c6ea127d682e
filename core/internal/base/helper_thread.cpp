#include "core/internal/base/helper_thread.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace core::internal {

namespace {

// How long a thread watches for the other before it sleeps: long enough to
// bridge the gap between two jobs of a run, short enough to cost little
// when no job follows.
constexpr std::chrono::microseconds kWatchFor(200);
// The clock is read once per this many pauses.
constexpr int kPausesPerLook = 16;

void PauseBriefly() {
#if defined(__x86_64__) || defined(_M_X64)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

HelperThread::HelperThread(JobRunner run_job)
    : run_job_(std::move(run_job)), thread_([this] { Serve(); }) {}

HelperThread::~HelperThread() {
  AwaitChangeFrom(State::kJob);
  Set(State::kEnding);
  thread_.join();
}

void HelperThread::Run(std::function<void()> job) {
  job_ = std::move(job);
  Set(State::kJob);
}

void HelperThread::Wait() {
  AwaitChangeFrom(State::kJob);
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void HelperThread::Serve() {
  for (;;) {
    AwaitChangeFrom(State::kIdle);
    if (state_.load(std::memory_order_acquire) == State::kEnding) return;
    try {
      if (run_job_) {
        run_job_(job_);
      } else {
        job_();
      }
    } catch (...) {
      failure_ = std::current_exception();
    }
    job_ = nullptr;
    Set(State::kIdle);
  }
}

void HelperThread::AwaitChangeFrom(State state) {
  const auto changed = [&] {
    return state_.load(std::memory_order_acquire) != state;
  };
  const auto watch_until = std::chrono::steady_clock::now() + kWatchFor;
  do {
    for (int i = 0; i < kPausesPerLook; ++i) {
      if (changed()) return;
      PauseBriefly();
    }
  } while (std::chrono::steady_clock::now() < watch_until);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, changed);
}

void HelperThread::Set(State state) {
  {
    const std::lock_guard lock(mutex_);
    state_.store(state, std::memory_order_release);
  }
  changed_.notify_all();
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
