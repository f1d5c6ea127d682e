#include <windows.h>

#include <atomic>

#include "core/internal/io/file_io.h"
#include "core/internal/io/save_signals.h"
#include "core/utf16.h"

namespace core::internal {
namespace {

std::atomic<bool> enabled{false};
std::mutex save_mutex;

// What the handler reads. The system runs it on a thread of its own, which
// takes this lock before it holds the saving thread still, so that the
// saver is never stopped half-way through a registration.
std::mutex registered_mutex;
HANDLE saving_thread = nullptr;
std::wstring remove_path;
NativeFile restore_file = nullptr;
std::string_view restore_bytes;

BOOL WINAPI UndoSaveAndEnd(DWORD) {
  const std::lock_guard<std::mutex> lock(registered_mutex);
  // The sibling is open with delete sharing: it goes once the program has
  // ended and closed it.
  if (!remove_path.empty()) DeleteFileW(remove_path.c_str());
  if (restore_file != nullptr) {
    // No write of the save may follow the undo; held still, the saver may
    // own the heap, so the undo allocates nothing and the process ends here.
    SuspendThread(saving_thread);
    WriteAllAt(restore_file, restore_bytes);
    SetPosition(restore_file, restore_bytes.size());
    SetEndOfFile(restore_file);
    FlushFileBuffers(restore_file);
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  }
  return FALSE;  // the system's own handler ends the program
}

}  // namespace

void SaveSignalGuard::Enable() { enabled = true; }

SaveSignalGuard::SaveSignalGuard()
    : one_save_at_a_time_(save_mutex), active_(enabled) {
  if (!active_) return;
  {
    const std::lock_guard<std::mutex> lock(registered_mutex);
    saving_thread =
        OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetCurrentThreadId());
  }
  SetConsoleCtrlHandler(UndoSaveAndEnd, TRUE);
}

SaveSignalGuard::~SaveSignalGuard() {
  RemoveOnSignal("");
  StopRestoring();
  if (!active_) return;
  SetConsoleCtrlHandler(UndoSaveAndEnd, FALSE);
  const std::lock_guard<std::mutex> lock(registered_mutex);
  if (saving_thread != nullptr) CloseHandle(saving_thread);
  saving_thread = nullptr;
}

void SaveSignalGuard::RemoveOnSignal(const std::string& path) {
  std::wstring wide = Widen(path);
  const std::lock_guard<std::mutex> lock(registered_mutex);
  remove_path.swap(wide);
}

void SaveSignalGuard::RestoreOnSignal(NativeFile file,
                                      std::string_view old_bytes) {
  const std::lock_guard<std::mutex> lock(registered_mutex);
  restore_file = file;
  restore_bytes = old_bytes;
}

void SaveSignalGuard::StopRestoring() {
  const std::lock_guard<std::mutex> lock(registered_mutex);
  restore_file = nullptr;
  restore_bytes = {};
}

}  // namespace core::internal
