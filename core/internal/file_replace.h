#ifndef DOMAINSAMMLER_CORE_INTERNAL_FILE_REPLACE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_FILE_REPLACE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace core::internal {

// What a save writes: its size in bytes, and how to write all of it to a
// descriptor from where that stands; false, with errno set, when the
// system refuses a byte. It may be asked more than once, and may throw
// Cancelled.
struct FileContent {
  std::size_t size;
  std::function<bool(int fd)> write_to;
};

// Makes `content` the content of the file `file_name`. A regular file is
// replaced as a whole by a completely written, flushed sibling that takes
// over its owner, group, permission bits and extended attributes; where
// that cannot be (a device, a pipe, a folder that takes no new file, a
// second hard link, an owner only a privileged user may set), the file is
// written in place, with its old bytes held to be put back. Throws
// Failure::CannotCreate() or Failure::StreamWriteError().
void ReplaceFileContents(const std::string& file_name,
                         const FileContent& content);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_FILE_REPLACE_H_
