#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>

#include "core/internal/io/file_io.h"
#include "core/internal/io/save_signals.h"

namespace core::internal {
namespace {

constexpr int kUndoSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::atomic<bool> enabled{false};

// What the handler reads. It may only use async-signal-safe calls, so the
// state is plain memory published through lock-free atomics.
std::mutex save_mutex;
std::atomic<pid_t> saving_thread{0};
char remove_path[PATH_MAX];
std::atomic<bool> remove_armed{false};
const char* restore_bytes = nullptr;
std::size_t restore_size = 0;
std::atomic<int> restore_fd{-1};
struct sigaction previous_actions[NSIG];
// The guard's own, kept here since guards run one at a time.
struct sigaction previous_xfsz {};
sigset_t previous_mask{};

static_assert(std::atomic<pid_t>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void RestoreOldBytes(int fd) {
  WriteAllAt(fd, std::string_view(restore_bytes, restore_size));
  ftruncate(fd, static_cast<off_t>(restore_size));
  fsync(fd);
}

extern "C" void UndoSaveAndEnd(int signal_number) {
  const int saved_errno = errno;
  const pid_t saver = saving_thread.load();
  if (saver != 0 && saver != CurrentThreadId()) {
    // Undo on the saving thread itself, so that no write of the save runs
    // at the same time as the undo.
    syscall(SYS_tgkill, getpid(), saver, signal_number);
    errno = saved_errno;
    return;
  }
  if (remove_armed.load(std::memory_order_acquire)) unlink(remove_path);
  const int fd = restore_fd.load(std::memory_order_acquire);
  if (fd >= 0) RestoreOldBytes(fd);
  // Blocked while this handler runs, the signal arrives again on return,
  // and then does what it would have done without the save.
  sigaction(signal_number, &previous_actions[signal_number], nullptr);
  raise(signal_number);
  errno = saved_errno;
}

}  // namespace

void SaveSignalGuard::Enable() { enabled = true; }

SaveSignalGuard::SaveSignalGuard()
    : one_save_at_a_time_(save_mutex), active_(enabled) {
  if (!active_) return;
  struct sigaction undo {};
  undo.sa_handler = UndoSaveAndEnd;
  sigemptyset(&undo.sa_mask);
  sigset_t ours;
  sigemptyset(&ours);
  for (const int signal_number : kUndoSignals) {
    sigaddset(&undo.sa_mask, signal_number);
    sigaddset(&ours, signal_number);
  }
  saving_thread.store(CurrentThreadId());
  for (const int signal_number : kUndoSignals) {
    sigaction(signal_number, nullptr, &previous_actions[signal_number]);
    if (previous_actions[signal_number].sa_handler != SIG_IGN) {
      sigaction(signal_number, &undo, nullptr);
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous_xfsz);
  // The handler forwards to this thread, so it must be able to take them.
  pthread_sigmask(SIG_UNBLOCK, &ours, &previous_mask);
}

SaveSignalGuard::~SaveSignalGuard() {
  RemoveOnSignal("");
  StopRestoring();
  if (!active_) return;
  for (const int signal_number : kUndoSignals) {
    if (previous_actions[signal_number].sa_handler != SIG_IGN) {
      sigaction(signal_number, &previous_actions[signal_number], nullptr);
    }
  }
  sigaction(SIGXFSZ, &previous_xfsz, nullptr);
  saving_thread.store(0);
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
}

void SaveSignalGuard::RemoveOnSignal(const std::string& path) {
  remove_armed.store(false, std::memory_order_release);
  if (path.empty() || path.size() >= sizeof remove_path) return;
  std::memcpy(remove_path, path.c_str(), path.size() + 1);
  remove_armed.store(true, std::memory_order_release);
}

void SaveSignalGuard::RestoreOnSignal(NativeFile fd,
                                      std::string_view old_bytes) {
  restore_fd.store(-1, std::memory_order_release);
  restore_bytes = old_bytes.data();
  restore_size = old_bytes.size();
  restore_fd.store(fd, std::memory_order_release);
}

void SaveSignalGuard::StopRestoring() {
  restore_fd.store(-1, std::memory_order_release);
}

}  // namespace core::internal
