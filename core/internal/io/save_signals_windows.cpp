#include <windows.h>

#include <atomic>

#include "core/internal/io/file_io.h"
#include "core/internal/io/file_io_windows.h"
#include "core/internal/io/save_signals.h"
#include "core/utf16.h"

namespace core::internal {
namespace {

std::atomic<bool> enabled{false};
std::mutex save_mutex;

// What the handler reads. The system runs it on a thread of its own, which
// takes this lock before it holds the saving thread still, so that the
// saver is never stopped half-way through a registration or a rename.
std::recursive_mutex registered_mutex;
HANDLE saving_thread = nullptr;
std::wstring remove_path;
NativeFile restore_file = nullptr;
std::string_view restore_bytes;

BOOL WINAPI UndoSaveAndEnd(DWORD) {
  const std::lock_guard<std::recursive_mutex> lock(registered_mutex);
  if (saving_thread == nullptr) return FALSE;  // the save has ended
  // The sibling is open with delete sharing: it goes once the program has
  // ended and closed it.
  if (!remove_path.empty()) DeleteFileW(remove_path.c_str());
  // No step of the save may follow the undo, a rename least of all: the
  // saver is held still and the lock stays taken until the process has
  // ended. Held still, the saver may own the heap, so from here on nothing
  // allocates. GetThreadContext() returns once the thread is really held.
  SuspendThread(saving_thread);
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  GetThreadContext(saving_thread, &context);
  if (restore_file != nullptr) {
    WriteAllAt(restore_file, restore_bytes);
    SetPosition(restore_file, restore_bytes.size());
    SetEndOfFile(restore_file);
    FlushFileBuffers(restore_file);
  }
  // As the system's own handler would end it.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  for (;;) Sleep(INFINITE);
}

}  // namespace

void SaveSignalGuard::Enable() { enabled = true; }

SaveSignalGuard::SaveSignalGuard()
    : one_save_at_a_time_(save_mutex), active_(enabled) {
  if (!active_) return;
  {
    const std::lock_guard<std::recursive_mutex> lock(registered_mutex);
    saving_thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT,
                               FALSE, GetCurrentThreadId());
  }
  Calls().set_console_ctrl_handler(UndoSaveAndEnd, TRUE);
}

SaveSignalGuard::~SaveSignalGuard() {
  RemoveOnSignal("");
  StopRestoring();
  if (!active_) return;
  // Not under the lock: the system may hold its own list's lock while a
  // handler waits for this one.
  Calls().set_console_ctrl_handler(UndoSaveAndEnd, FALSE);
  const std::lock_guard<std::recursive_mutex> lock(registered_mutex);
  if (saving_thread != nullptr) CloseHandle(saving_thread);
  saving_thread = nullptr;
}

void SaveSignalGuard::RemoveOnSignal(const std::string& path) {
  std::wstring wide = SystemPath(path);
  const std::lock_guard<std::recursive_mutex> lock(registered_mutex);
  remove_path.swap(wide);
}

void SaveSignalGuard::RestoreOnSignal(NativeFile file,
                                      std::string_view old_bytes) {
  const std::lock_guard<std::recursive_mutex> lock(registered_mutex);
  restore_file = file;
  restore_bytes = old_bytes;
}

void SaveSignalGuard::StopRestoring() {
  const std::lock_guard<std::recursive_mutex> lock(registered_mutex);
  restore_file = nullptr;
  restore_bytes = {};
}

std::unique_lock<std::recursive_mutex> SaveSignalGuard::HoldUndo() {
  return std::unique_lock<std::recursive_mutex>(registered_mutex);
}

}  // namespace core::internal
