#ifndef DOMAINSAMMLER_CORE_INTERNAL_FILE_REPLACE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_FILE_REPLACE_H_

#include <string>
#include <string_view>

namespace core::internal {

// Writes all of `bytes` to `fd`, resuming after partial writes; false when
// the system refuses a byte.
bool WriteAll(int fd, std::string_view bytes);

// Makes `bytes` the content of the file `file_name`. A regular file is
// replaced as a whole by a completely written, flushed sibling, keeping its
// permission bits; where that cannot be (a device, a pipe, a folder that
// takes no new file), the file is written in place. Throws
// Failure::CannotCreate() or Failure::StreamWriteError().
void ReplaceFileContents(const std::string& file_name, std::string_view bytes);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_FILE_REPLACE_H_
