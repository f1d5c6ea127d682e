/*
 * Builds whole-file reads and a throwing open on the primitives that each system defines for
 * itself, so the code here is the same on all of them.
 */
#include "core/internal/io/file_io.h"

#include "core/failure.h"

namespace core::internal {

UniqueFile OpenToRead(const std::string& path) {
  // Asked first, because POSIX systems let a folder be opened for reading and fail only at the
  // read.
  if (IsFolder(path)) throw Failure::IsFolder(path);
  UniqueFile file = OpenForReading(path);
  if (file.valid()) return file;
  // Follows the failed open directly, since Windows takes the reason from the thread's last error.
  const std::string_view why = WhyNotOpened(path);
  const std::size_t last = path.find_last_of("/\\");
  const std::size_t name = last == std::string::npos ? 0 : last + 1;
  if (path.find_first_of("*?", name) != std::string::npos) {
    throw Failure::NoFileMatches(path);
  }
  throw Failure::CannotOpen(path, why);
}

std::optional<std::string> ReadRest(NativeFile file,
                                    const KeepWaiting& keep_waiting) {
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    const std::int64_t got =
        ReadSome(file, buffer, sizeof buffer, keep_waiting);
    if (got < 0) return std::nullopt;
    if (got == 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::string> ReadAllAt(NativeFile file) {
  std::string content;
  char buffer[1 << 16];
  // A full step is right because a short read ends the loop. A file of exactly 65536 bytes takes a
  // second read, which returns 0.
  for (std::uint64_t offset = 0;; offset += sizeof buffer) {
    const std::int64_t got = ReadAt(file, buffer, sizeof buffer, offset);
    if (got < 0) return std::nullopt;
    content.append(buffer, static_cast<std::size_t>(got));
    // ReadAt() comes back short only at the end.
    if (static_cast<std::size_t>(got) < sizeof buffer) return content;
  }
}

}  // namespace core::internal
