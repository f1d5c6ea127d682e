#ifndef DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_IO_H_
#define DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_IO_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/internal/io/unique_file.h"
#include "core/native_file.h"

namespace core::internal {

// Every open, read and write of a file goes through here; each system has
// its own definition of these (file_io_posix.cpp, file_io_windows.cpp), and
// nothing above them knows which one runs. Paths are UTF-8. Reads and writes
// take every byte as it is. An interrupted call is resumed and a short read
// or write continued; a pipe that has nothing to read yet is waited for
// without blocking a stop.

// Asked about every 100 ms while a read or write waits; false stops the
// wait by throwing Cancelled. An empty one waits as long as it takes.
using KeepWaiting = std::function<bool()>;

// Opens the existing file `path` for reading, without waiting for a pipe's
// writer. Other programs may go on using the file meanwhile.
UniqueFile OpenForReading(const std::string& path);

// Why the last OpenForReading() of `path` on this thread failed, in the
// user's words, for Failure::CannotOpen(); empty where the system gives no
// reason worth telling, as POSIX systems always do.
std::string_view WhyNotOpened(const std::string& path);

// Whether `path` names a folder.
bool IsFolder(const std::string& path);

// Whether `a` and `b` name one existing file, however each is spelled (a
// link, another case on Windows, a relative path).
bool NameOneFile(const std::string& a, const std::string& b);

// Opens the existing file `path` to read a list from it. Throws
// Failure::IsFolder() for a folder, Failure::NoFileMatches() for a name
// with wildcards that names nothing (a shell leaves such a pattern as it
// stands), else Failure::CannotOpen() with WhyNotOpened().
UniqueFile OpenToRead(const std::string& path);

// The folder `path` would be created in, where that does not exist;
// nullopt where it does or the name has none.
std::optional<std::string> MissingFolderOf(const std::string& path);

// A NUL byte ends the text of a file. Whether what follows it is read all
// the same, and left unused: a pipe's or a socket's writer is cut off
// unless it is read to the end, while a file or a device (say /dev/zero)
// is left where its text ends.
bool ReadOnPastTextEnd(NativeFile file);

// The size of `file` when it is a regular file; nullopt for anything else.
std::optional<std::uint64_t> RegularFileSize(NativeFile file);

// Where `file` stands, for a file that can be positioned.
std::optional<std::uint64_t> Position(NativeFile file);
bool SetPosition(NativeFile file, std::uint64_t offset);

// Reads at most `size` bytes into `into`: the number read, 0 at the end, or
// -1 when the system refuses. A pipe is waited for until it has bytes or an
// end: one that no writer has opened yet has neither. Throws Cancelled.
std::int64_t ReadSome(NativeFile file, char* into, std::size_t size,
                      const KeepWaiting& keep_waiting = {});

// The whole content of `file` from where it stands; nullopt when it cannot
// be read. Throws Cancelled, std::bad_alloc.
std::optional<std::string> ReadRest(NativeFile file,
                                    const KeepWaiting& keep_waiting = {});

// Reads `size` bytes at `offset` into `into`: the number read, fewer only
// at the end, or -1. Two threads may read one file at once this way. Where
// the file then stands is unspecified.
std::int64_t ReadAt(NativeFile file, char* into, std::size_t size,
                    std::uint64_t offset);

// A second handle on `file` for ReadAt() from another thread, where the
// system serialises the reads of one handle, as Windows does; an invalid
// one where the reads of `file` already run side by side.
UniqueFile OpenAgainForReading(NativeFile file);

// The whole content of `file` from offset 0. Throws std::bad_alloc.
std::optional<std::string> ReadAllAt(NativeFile file);

// Writes all of `bytes` where `file` stands; false when the system refuses
// a byte. Throws Cancelled.
bool WriteAll(NativeFile file, std::string_view bytes,
              const KeepWaiting& keep_waiting = {});

// Writes all of `bytes` from offset 0 on; false when the system refuses a
// byte. Safe in a signal handler, and on a thread that another one holds
// still.
bool WriteAllAt(NativeFile file, std::string_view bytes);

// Starts putting what was written to `file` on its disk, without waiting
// for it, so that a later flush has less left to wait for; nothing where
// the system offers no such start, or `file` is no regular file.
void StartWritingOut(NativeFile file);

// Whether the last WriteAll() on this thread that failed did so because the
// pipe's reader had gone away.
bool ReaderHasLeft();

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_IO_H_
