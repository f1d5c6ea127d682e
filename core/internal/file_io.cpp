/*
 * Opens files and moves bytes through raw descriptors. ReadSome() and WriteAll() work from the
 * current file position and, when a non-blocking descriptor is not ready, sleep in WaitFor(),
 * where a false answer from `keep_waiting` throws Cancelled. ReadAt(), ReadAllAt() and
 * WriteAllAt() pass explicit offsets, so they leave that position alone, and they do not poll.
 */
#include "core/internal/file_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/progress.h"

namespace core::internal {
namespace {

constexpr int kAskEveryMs = 100;

bool IsPipe(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

// Waits until `fd` is ready for `events`, or has an error or end to report.
void WaitFor(int fd, short events, const KeepWaiting& keep_waiting) {
  pollfd ready{fd, events, 0};
  for (;;) {
    // Without a callback the wait has no time limit; with one, each timeout returns 0 and asks it.
    const int got = poll(&ready, 1, keep_waiting ? kAskEveryMs : -1);
    // A poll() error also returns, leaving the caller's next read or write to find out.
    if (got > 0 || (got < 0 && errno != EINTR)) return;
    if (got == 0 && !keep_waiting()) throw Cancelled();
  }
}

}  // namespace

UniqueFd OpenForReading(const std::string& path) {
  // With O_NONBLOCK, opening a FIFO returns at once even when no writer has it open.
  return UniqueFd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

UniqueFd OpenForWriting(const std::string& path, int flags, mode_t mode) {
  // On a FIFO that nobody reads, O_NONBLOCK makes this open fail with ENXIO instead of blocking.
  return UniqueFd(
      open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags, mode));
}

UniqueFd OpenForUpdate(const std::string& path) {
  return UniqueFd(open(path.c_str(), O_RDWR | O_CLOEXEC));
}

UniqueFd OpenFolder(const std::string& path) {
  return UniqueFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool IsPipeOrSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 &&
         (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

ssize_t ReadSome(int fd, char* into, std::size_t size,
                 const KeepWaiting& keep_waiting) {
  bool asked_pipe = false;
  for (;;) {
    const ssize_t got = read(fd, into, size);
    if (got > 0) return got;
    if (got == 0) {
      // A pipe reads as ended also while no writer has opened it yet;
      // poll() waits for one, and returns at once at a real end. Asked only
      // here, so that reading on costs no more than the read.
      if (asked_pipe || !IsPipe(fd)) return 0;
      // The next zero-byte read then counts as the end, so the loop cannot wait for a writer
      // twice.
      asked_pipe = true;
      WaitFor(fd, POLLIN, keep_waiting);
    } else if (errno == EAGAIN) {
      WaitFor(fd, POLLIN, keep_waiting);
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

std::optional<std::string> ReadRest(int fd, const KeepWaiting& keep_waiting) {
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ReadSome(fd, buffer, sizeof buffer, keep_waiting);
    if (got < 0) return std::nullopt;
    if (got == 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

ssize_t ReadAt(int fd, char* into, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        pread(fd, into + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

std::optional<std::string> ReadAllAt(int fd) {
  std::string content;
  char buffer[1 << 16];
  // Full steps leave no gap, as only a full buffer leads to another round: 70,000 bytes arrive as
  // 65,536 at offset 0 and 4,464 at 65,536.
  for (off_t offset = 0;; offset += static_cast<off_t>(sizeof buffer)) {
    const ssize_t got = ReadAt(fd, buffer, sizeof buffer, offset);
    if (got < 0) return std::nullopt;
    content.append(buffer, static_cast<std::size_t>(got));
    // ReadAt() comes back short only at the end.
    if (static_cast<std::size_t>(got) < sizeof buffer) return content;
  }
}

bool WriteAll(int fd, std::string_view bytes, const KeepWaiting& keep_waiting) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EAGAIN) {
      WaitFor(fd, POLLOUT, keep_waiting);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure, since retrying without progress could loop forever. Earlier rounds
    // may already have written part of `bytes`.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Overwrites from offset 0 without truncating, so a longer file keeps its old tail.
bool WriteAllAt(int fd, std::string_view bytes) {
  off_t offset = 0;
  while (!bytes.empty()) {
    const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return true;
}

}  // namespace core::internal
