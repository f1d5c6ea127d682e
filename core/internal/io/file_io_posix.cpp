#include "core/internal/io/file_io_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "core/internal/io/file_io.h"
#include "core/line_files.h"
#include "core/progress.h"

namespace core {

NativeFile StandardInput() { return STDIN_FILENO; }
NativeFile StandardOutput() { return STDOUT_FILENO; }
NativeFile StandardError() { return STDERR_FILENO; }

namespace internal {
namespace {

constexpr int kAskEveryMs = 100;

// One per thread, so that ReaderHasLeft() answers for the caller's own writes.
thread_local bool reader_left = false;

UniqueFile Opened(int fd) { return fd >= 0 ? UniqueFile(fd) : UniqueFile(); }

bool IsPipe(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

// Waits until `fd` is ready for `events`, or has an error or end to report.
void WaitFor(int fd, short events, const KeepWaiting& keep_waiting) {
  pollfd ready{fd, events, 0};
  for (;;) {
    // With an empty keep_waiting the timeout is -1, so poll() does not return 0 and the empty
    // function is not called below.
    const int got = poll(&ready, 1, keep_waiting ? kAskEveryMs : -1);
    // An error of poll() also ends the wait; the caller's next read or write then meets the
    // descriptor's real state. EINTR polls again.
    if (got > 0 || (got < 0 && errno != EINTR)) return;
    if (got == 0 && !keep_waiting()) throw Cancelled();
  }
}

}  // namespace

bool CloseFile(NativeFile file) { return close(file) == 0; }

std::string_view WhyNotOpened(const std::string&) { return {}; }

UniqueFile OpenAgainForReading(NativeFile) { return {}; }  // pread() is free

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NameOneFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // Device and inode together identify a file; an inode number alone is unique only within one
  // file system.
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::string> MissingFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A bare name has no folder part, and a slash at 0 means the root, which exists.
  if (slash == std::string::npos || slash == 0) return std::nullopt;
  std::string folder = path.substr(0, slash);
  struct stat info {};
  // Only ENOENT proves the folder missing; after a refused access, say, nothing is known.
  if (stat(folder.c_str(), &info) == 0 || errno != ENOENT) return std::nullopt;
  return folder;
}

UniqueFile OpenForReading(const std::string& path) {
  // O_NONBLOCK lets the open of a pipe return before a writer has come, and makes later reads fail
  // with EAGAIN instead of blocking.
  return Opened(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

UniqueFile OpenForWriting(const std::string& path, int flags, mode_t mode) {
  return Opened(
      open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags, mode));
}

UniqueFile OpenForUpdate(const std::string& path) {
  return Opened(open(path.c_str(), O_RDWR | O_CLOEXEC));
}

UniqueFile OpenFolder(const std::string& path) {
  return Opened(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool ReadOnPastTextEnd(NativeFile file) {
  struct stat info {};
  return fstat(file, &info) == 0 &&
         (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

std::optional<std::uint64_t> RegularFileSize(NativeFile file) {
  struct stat info {};
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::uint64_t> Position(NativeFile file) {
  // Moving by 0 bytes only asks for the position; a pipe or socket cannot seek and gives nullopt.
  const off_t at = lseek(file, 0, SEEK_CUR);
  if (at < 0) return std::nullopt;
  return static_cast<std::uint64_t>(at);
}

bool SetPosition(NativeFile file, std::uint64_t offset) {
  return lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::int64_t ReadSome(NativeFile file, char* into, std::size_t size,
                      const KeepWaiting& keep_waiting) {
  bool asked_pipe = false;
  for (;;) {
    const ssize_t got = read(file, into, size);
    if (got > 0) return got;
    if (got == 0) {
      // A pipe reads as ended also while no writer has opened it yet;
      // poll() waits for one, and returns at once at a real end. Asked only
      // here, so that reading on costs no more than the read.
      if (asked_pipe || !IsPipe(file)) return 0;
      // The pipe is waited for once only: a second read of 0 after poll() has reported is taken as
      // the real end.
      asked_pipe = true;
      WaitFor(file, POLLIN, keep_waiting);
    } else if (errno == EAGAIN) {
      WaitFor(file, POLLIN, keep_waiting);
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

// Goes on after short reads, so that a result below `size` means the end, which ReadAllAt() relies
// on. An error drops the count read so far and gives -1.
std::int64_t ReadAt(NativeFile file, char* into, std::size_t size,
                    std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(file, into + done, size - done,
                              static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

bool WriteAll(NativeFile file, std::string_view bytes,
              const KeepWaiting& keep_waiting) {
  while (!bytes.empty()) {
    const ssize_t written = write(file, bytes.data(), bytes.size());
    // A full pipe refuses with EAGAIN; the same remaining bytes are offered again once it has
    // room.
    if (written < 0 && errno == EAGAIN) {
      WaitFor(file, POLLOUT, keep_waiting);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // Set only on failure, so it still tells of the last failed write after a later one
      // succeeds. EPIPE gets here only if SIGPIPE does not end the process.
      reader_left = written < 0 && errno == EPIPE;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool WriteAllAt(NativeFile file, std::string_view bytes) {
  off_t offset = 0;
  while (!bytes.empty()) {
    // The offset moves along with the bytes taken: after 3 of 10, the other 7 go to offset 3.
    const ssize_t written = pwrite(file, bytes.data(), bytes.size(), offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return true;
}

void StartWritingOut(NativeFile file) {
#ifdef SYNC_FILE_RANGE_WRITE
  sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  static_cast<void>(file);
#endif
}

bool ReaderHasLeft() { return reader_left; }

}  // namespace internal

// WaitFor() asks the save's progress every kAskEveryMs.
void BreakOffPipeWrite(std::thread::id) {}

}  // namespace core
