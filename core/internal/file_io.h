#ifndef DOMAINSAMMLER_CORE_INTERNAL_FILE_IO_H_
#define DOMAINSAMMLER_CORE_INTERNAL_FILE_IO_H_

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/internal/unique_fd.h"

namespace core::internal {

// Every open, read and write of a file goes through here. An interrupted
// call is resumed and a short read or write continued; a pipe, socket or
// device that would block is waited for with poll(), so that no open, read
// or write ever hangs beyond a stop.

// Asked about every 100 ms while a read or write waits; false stops the
// wait by throwing Cancelled. An empty one waits as long as it takes.
using KeepWaiting = std::function<bool()>;

// Opens `path` for reading without waiting for a pipe's writer.
UniqueFd OpenForReading(const std::string& path);

// Opens `path` for writing with the extra `flags` (O_CREAT, O_TRUNC, …) and
// `mode`, without waiting: a pipe that no program reads fails (ENXIO).
UniqueFd OpenForWriting(const std::string& path, int flags, mode_t mode);

// Opens the existing regular file `path` for reading and writing.
UniqueFd OpenForUpdate(const std::string& path);

// Opens the folder `path`, for fsync() or as a base for new files.
UniqueFd OpenFolder(const std::string& path);

// Whether `fd` is a pipe or a socket. Their writer is cut off unless they
// are read to the end; a file or a device can be left where its text ends.
bool IsPipeOrSocket(int fd);

// Reads at most `size` bytes into `into`: the number read, 0 at the end, or
// -1 with errno set. A pipe is waited for until it has bytes or an end: one
// that no writer has opened yet has neither. Throws Cancelled.
ssize_t ReadSome(int fd, char* into, std::size_t size,
                 const KeepWaiting& keep_waiting = {});

// The whole content of `fd` from where it stands; nullopt with errno set
// when it cannot be read. Throws Cancelled, std::bad_alloc.
std::optional<std::string> ReadRest(int fd,
                                    const KeepWaiting& keep_waiting = {});

// Reads `size` bytes at `offset` into `into`, leaving the position alone:
// the number read, fewer only at the end, or -1 with errno set.
ssize_t ReadAt(int fd, char* into, std::size_t size, off_t offset);

// The whole content of `fd` from offset 0, leaving its position alone.
std::optional<std::string> ReadAllAt(int fd);

// Writes all of `bytes` where `fd` stands; false with errno set when the
// system refuses a byte. Throws Cancelled.
bool WriteAll(int fd, std::string_view bytes,
              const KeepWaiting& keep_waiting = {});

// Writes all of `bytes` from offset 0 on, leaving the position alone; false
// when the system refuses a byte. Async-signal-safe.
bool WriteAllAt(int fd, std::string_view bytes);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_FILE_IO_H_
