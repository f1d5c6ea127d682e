#ifndef DOMAINSAMMLER_CORE_INTERNAL_SAVE_SIGNALS_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SAVE_SIGNALS_H_

#include <signal.h>

#include <mutex>
#include <string>
#include <string_view>

namespace core::internal {

// Lets no signal end the process in the middle of a save and leave a trace,
// once the program has asked for it with Enable(): until then a guard
// touches no signal. While an enabled guard lives, SIGINT, SIGTERM, SIGHUP and
// SIGPIPE (unless ignored) first undo what the save has registered, on the
// thread that saves, and then end the process as they would have; SIGXFSZ is
// ignored, so that a write beyond the file size limit fails like a full disk.
// Saves run one at a time. Everything is put back as it was when the guard
// goes.
class SaveSignalGuard {
 public:
  SaveSignalGuard();
  SaveSignalGuard(const SaveSignalGuard&) = delete;
  SaveSignalGuard& operator=(const SaveSignalGuard&) = delete;
  ~SaveSignalGuard();

  // Turns the guards on for the rest of the process.
  static void Enable();

  // Should a signal end the process, remove the file `path` (which must be
  // absolute or relative to an unchanged working folder); "" for none.
  void RemoveOnSignal(const std::string& path);

  // Should a signal end the process, write `old_bytes` back into `fd` from
  // offset 0 and cut it there; fd -1 for none. `old_bytes` must outlive the
  // registration.
  void RestoreOnSignal(int fd, std::string_view old_bytes);

 private:
  static constexpr int kUndoSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

  std::unique_lock<std::mutex> one_save_at_a_time_;
  bool active_;
  struct sigaction previous_xfsz_ {};
  sigset_t previous_mask_{};
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SAVE_SIGNALS_H_
