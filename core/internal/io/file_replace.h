#ifndef DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_REPLACE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_REPLACE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/native_file.h"

namespace core::internal {

// What a save writes: its size in bytes, and how to write all of it to a
// file from where that stands; false, with the system's error set, when the
// system refuses a byte. It may be asked more than once, and may throw
// Cancelled.
struct FileContent {
  std::size_t size;
  std::function<bool(NativeFile file)> write_to;
};

// Makes `content` the content of the file `file_name`. A regular file is
// replaced as a whole by a completely written, flushed sibling that takes
// over what the old file had: its owner, group, permission bits and
// extended attributes on POSIX systems; its security, attributes and
// streams on Windows. Where that cannot be (a device, a pipe, a folder that
// takes no new file, a second hard link, an owner only a privileged user may
// set), the file is written in place, with its old bytes held to be put
// back. One file per system defines it. Throws Failure::CannotCreate() or
// Failure::StreamWriteError().
void ReplaceFileContents(const std::string& file_name,
                         const FileContent& content);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_REPLACE_H_
