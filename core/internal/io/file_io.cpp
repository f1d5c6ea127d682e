#include "core/internal/io/file_io.h"

namespace core::internal {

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
  for (std::uint64_t offset = 0;; offset += sizeof buffer) {
    const std::int64_t got = ReadAt(file, buffer, sizeof buffer, offset);
    if (got < 0) return std::nullopt;
    content.append(buffer, static_cast<std::size_t>(got));
    // ReadAt() comes back short only at the end.
    if (static_cast<std::size_t>(got) < sizeof buffer) return content;
  }
}

}  // namespace core::internal
