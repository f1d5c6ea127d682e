#ifndef DOMAINSAMMLER_CORE_INTERNAL_IO_SAVE_SIGNALS_H_
#define DOMAINSAMMLER_CORE_INTERNAL_IO_SAVE_SIGNALS_H_

#include <mutex>
#include <string>
#include <string_view>

#include "core/native_file.h"

namespace core::internal {

// Lets nothing that ends the program from outside leave a half-made save
// behind, once the program has asked for it with Enable(): until then a
// guard touches nothing. While an enabled guard lives, what would end the
// program first undoes what the save has registered, and then ends it as
// it would have: on POSIX systems SIGINT, SIGTERM, SIGHUP and SIGPIPE
// (unless ignored), undone on the thread that saves, with SIGXFSZ ignored
// so that a write beyond the file size limit fails like a full disk; on
// Windows Ctrl+C, Ctrl+Break and a closed console, with the saving thread
// held still. Saves run one at a time. Everything is put back as it was when
// the guard goes.
class SaveSignalGuard {
 public:
  SaveSignalGuard();
  SaveSignalGuard(const SaveSignalGuard&) = delete;
  SaveSignalGuard& operator=(const SaveSignalGuard&) = delete;
  ~SaveSignalGuard();

  // Turns the guards on for the rest of the process.
  static void Enable();

  // Should the program be ended, remove the file `path` (which must be
  // absolute or relative to an unchanged working folder); "" for none.
  void RemoveOnSignal(const std::string& path);

  // Should the program be ended, write `old_bytes` back into `file` from
  // offset 0 and cut it there. `old_bytes` must outlive the registration.
  // On Windows `file` is a handle that the save itself never writes through:
  // the saver may be held still inside such a write, which Windows
  // serialises with every other call on that handle.
  void RestoreOnSignal(NativeFile file, std::string_view old_bytes);

  // Forgets what RestoreOnSignal() registered.
  void StopRestoring();

#ifdef _WIN32
  // Keeps the undo waiting while the returned lock lives, so that a save
  // can move its files and register what is then where in one step. The
  // holder may register meanwhile.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> HoldUndo();
#endif

 private:
  std::unique_lock<std::mutex> one_save_at_a_time_;
  bool active_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_IO_SAVE_SIGNALS_H_
