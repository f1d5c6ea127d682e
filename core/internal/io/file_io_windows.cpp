#include "core/internal/io/file_io_windows.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "core/internal/io/file_io.h"
#include "core/line_files.h"
#include "core/progress.h"
#include "core/utf16.h"

namespace core {

NativeFile StandardInput() { return GetStdHandle(STD_INPUT_HANDLE); }
NativeFile StandardOutput() { return GetStdHandle(STD_OUTPUT_HANDLE); }
NativeFile StandardError() { return GetStdHandle(STD_ERROR_HANDLE); }

namespace internal {
namespace {

constexpr DWORD kAskEveryMs = 100;
// Peeks come ten times as often as questions to keep_waiting, so that new bytes are picked up
// soon.
constexpr DWORD kPeekEveryMs = 10;
// ReadFile() and WriteFile() take 32-bit sizes.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

thread_local bool reader_left = false;

// The threads inside a pipe write, which BreakOffPipeWrite() may break off.
std::mutex pipe_writers_mutex;
struct PipeWriter {
  std::thread::id thread;
  DWORD system_id;
};
std::vector<PipeWriter> pipe_writers;

// Keeps the calling thread in pipe_writers while it lives.
class PipeWrite {
 public:
  PipeWrite() {
    const std::lock_guard<std::mutex> lock(pipe_writers_mutex);
    pipe_writers.push_back({std::this_thread::get_id(), GetCurrentThreadId()});
  }
  PipeWrite(const PipeWrite&) = delete;
  PipeWrite& operator=(const PipeWrite&) = delete;
  ~PipeWrite() {
    const std::lock_guard<std::mutex> lock(pipe_writers_mutex);
    std::erase_if(pipe_writers, [](const PipeWriter& writer) {
      return writer.thread == std::this_thread::get_id();
    });
  }
};

// CreateFileW() and ReOpenFile() report failure as INVALID_HANDLE_VALUE, not as null.
UniqueFile Opened(HANDLE handle) {
  return handle != INVALID_HANDLE_VALUE ? UniqueFile(handle) : UniqueFile();
}

// Caps a request at 1 GiB; callers loop for the rest. 5 GiB thus take at least five calls, where a
// plain cast to 32 bits would have asked for 1 GiB by chance and for 0 bytes at exactly 4 GiB.
DWORD Step(std::size_t size) {
  return static_cast<DWORD>(std::min(size, kMostAtOnce));
}

// Splits the offset into two 32-bit halves: 5 GiB, 0x140000000, becomes Offset 0x40000000 and
// OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// A success that took 0 bytes counts as a failure; otherwise WriteAll() could go round forever
// without getting on.
bool WriteSome(HANDLE file, std::string_view bytes, DWORD& written) {
  return Calls().write_file(file, bytes.data(), Step(bytes.size()), &written,
                            nullptr) &&
         written > 0;
}

bool IsPipe(HANDLE file) { return GetFileType(file) == FILE_TYPE_PIPE; }

// Waits until the pipe `file` has bytes or its writer has gone. An anonymous
// pipe cannot be waited on, so it is looked at every few milliseconds.
void WaitForPipe(HANDLE file, const KeepWaiting& keep_waiting) {
  for (DWORD waited = 0;; waited += kPeekEveryMs) {
    DWORD available = 0;
    // A failing peek ends the wait too: the ReadFile() that follows in ReadSome() finds out
    // whether the writer has gone or something else is wrong.
    if (!PeekNamedPipe(file, nullptr, 0, nullptr, &available, nullptr) ||
        available > 0) {
      return;
    }
    if (waited >= kAskEveryMs) {
      // Starts the count anew; ten sleeps of 10 ms then lead to the next question. keep_waiting
      // must not be empty here, which ReadSome() sees to.
      waited = 0;
      if (!keep_waiting()) throw Cancelled();
    }
    Sleep(kPeekEveryMs);
  }
}

// The volume and index that tell files apart; nullopt where `path` names
// none that can be asked. A device, a pipe say, is never opened for it:
// opening a pipe takes the place of the program that waits for it.
std::optional<std::tuple<DWORD, DWORD, DWORD>> FileIdentity(
    const std::string& path) {
  if (path.size() >= 4 && (path[0] == '\\' || path[0] == '/') &&
      (path[1] == '\\' || path[1] == '/') && path[2] == '.' &&
      (path[3] == '\\' || path[3] == '/')) {
    return std::nullopt;
  }
  // Access 0 asks for the file's data about itself only, so a program that shares nothing does not
  // stand in the way. FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened.
  const HANDLE file =
      CreateFileW(SystemPath(path).c_str(), 0,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) return std::nullopt;
  return std::tuple(info.dwVolumeSerialNumber, info.nFileIndexHigh,
                    info.nFileIndexLow);
}

}  // namespace

// Hands out the one table by reference, so a call replaced in it takes effect for each later
// WriteSome().
WindowsCalls& Calls() {
  static WindowsCalls calls;
  return calls;
}

std::string_view ReasonFor(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "Sie ist in einem anderen Programm geöffnet";
    case ERROR_ACCESS_DENIED:
      return "Der Zugriff wurde verweigert";
    case ERROR_WRITE_PROTECT:
      return "Der Datenträger ist schreibgeschützt";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "Der Datenträger ist voll";
    default:
      // An empty text means that there is no wording for this error.
      return {};
  }
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool NameOneFile(const std::string& a, const std::string& b) {
  const auto first = FileIdentity(a);
  // Two unknown identities would compare equal, so the first must be known; an unknown second one
  // then differs from it.
  return first && first == FileIdentity(b);
}

std::optional<std::string> MissingFolderOf(const std::string& path) {
  // Both separators count, as Windows accepts either.
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return std::nullopt;
  std::string folder = path.substr(0, slash);
  // A drive's or a share's root is no folder to be missing.
  if (folder.empty() || folder.back() == ':' || folder.back() == '\\') {
    // C:\list leaves "C:" and is not looked up, while C:\a\list leaves "C:\a" and is.
    return std::nullopt;
  }
  if (GetFileAttributesW(SystemPath(folder).c_str()) !=
      INVALID_FILE_ATTRIBUTES) {
    return std::nullopt;
  }
  const DWORD error = GetLastError();
  // Other errors, such as a refused access, do not prove that the folder is missing.
  if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
    return std::nullopt;
  }
  return folder;
}

std::string_view WhyNotOpened(const std::string& path) {
  // Fetched first, because GetFileAttributesW() below may overwrite it. For the same reason the
  // caller must not put another system call between the failed open and this one.
  const DWORD error = GetLastError();
  // Windows refuses to open a folder as a file with "access denied", which
  // would mislead.
  const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    return "Sie wurde nicht gefunden";
  }
  return ReasonFor(error);
}

UniqueFile OpenAgainForReading(NativeFile file) {
  // ReOpenFile() makes a new file object with its own position, where DuplicateHandle() would
  // share the old one and its serialised reads. A handle that cannot be reopened gives an invalid
  // file.
  return Opened(
      ReOpenFile(file, GENERIC_READ,
                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
}

bool CloseFile(NativeFile file) { return CloseHandle(file) != 0; }

UniqueFile OpenForReading(const std::string& path) {
  // Shared for writing too: a list that a spreadsheet program holds open
  // still loads.
  return Opened(
      CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool ReadOnPastTextEnd(NativeFile file) { return IsPipe(file); }

std::optional<std::uint64_t> RegularFileSize(NativeFile file) {
  BY_HANDLE_FILE_INFORMATION info{};
  // The type is checked first, as pipes and consoles have no size to ask for.
  if (GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

std::optional<std::uint64_t> Position(NativeFile file) {
  LARGE_INTEGER at{};
  // A move by 0 from the current place only reports it. The type is checked because a position
  // means nothing on a pipe or console.
  if (GetFileType(file) != FILE_TYPE_DISK ||
      !SetFilePointerEx(file, LARGE_INTEGER{}, &at, FILE_CURRENT)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(at.QuadPart);
}

bool SetPosition(NativeFile file, std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

std::int64_t ReadSome(NativeFile file, char* into, std::size_t size,
                      const KeepWaiting& keep_waiting) {
  // Without keep_waiting nobody can stop the wait, so ReadFile() may simply block. With it, the
  // peeking comes first and ReadFile() finds bytes or an end.
  if (keep_waiting && IsPipe(file)) WaitForPipe(file, keep_waiting);
  DWORD got = 0;
  if (ReadFile(file, into, Step(size), &got, nullptr)) return got;
  // A pipe whose writer has gone has ended.
  const DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
}

std::int64_t ReadAt(NativeFile file, char* into, std::size_t size,
                    std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    // On a synchronous handle the OVERLAPPED only names the offset; the call still waits for its
    // result. It is built anew in each round, since the offset grows with `done`.
    OVERLAPPED at = At(offset + done);
    DWORD got = 0;
    if (!ReadFile(file, into + done, Step(size - done), &got, &at)) {
      // A read that starts at or past the end fails with this error when an offset is given, so it
      // is an end and not a failure.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

bool WriteAll(NativeFile file, std::string_view bytes,
              const KeepWaiting& keep_waiting) {
  const bool pipe = IsPipe(file);
  while (!bytes.empty()) {
    DWORD written = 0;
    // Made anew in each round and gone at its end, also when Cancelled is thrown, so the thread is
    // not listed once it has left the loop. Files on disk are not listed and cannot be broken off.
    std::optional<PipeWrite> breakable;
    if (pipe) breakable.emplace();
    if (!WriteSome(file, bytes, written)) {
      const DWORD error = GetLastError();
      // BreakOffPipeWrite() makes the write fail with this error; it turns into Cancelled only if
      // keep_waiting confirms the stop.
      if (error == ERROR_OPERATION_ABORTED && keep_waiting && !keep_waiting()) {
        throw Cancelled();
      }
      reader_left = error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE;
      // keep_waiting() may have changed the last error, which the caller can still want for
      // ReasonFor().
      SetLastError(error);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool WriteAllAt(NativeFile file, std::string_view bytes) {
  for (std::uint64_t offset = 0; !bytes.empty();) {
    OVERLAPPED at = At(offset);
    DWORD written = 0;
    // Calls WriteFile() directly and takes no lock: if the thread held still owned
    // pipe_writers_mutex, waiting for it here would not end.
    if (!WriteFile(file, bytes.data(), Step(bytes.size()), &written, &at) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
    offset += written;
  }
  return true;
}

// Windows has no way to start putting a file on its disk without waiting.
void StartWritingOut(NativeFile) {}

bool ReaderHasLeft() { return reader_left; }

}  // namespace internal

void BreakOffPipeWrite(std::thread::id thread) {
  const std::lock_guard<std::mutex> lock(internal::pipe_writers_mutex);
  const auto writer = std::find_if(
      internal::pipe_writers.begin(), internal::pipe_writers.end(),
      [thread](const auto& writer) { return writer.thread == thread; });
  if (writer == internal::pipe_writers.end()) return;
  const HANDLE handle = OpenThread(THREAD_TERMINATE, FALSE, writer->system_id);
  if (handle == nullptr) return;
  CancelSynchronousIo(handle);
  CloseHandle(handle);
}

}  // namespace core
