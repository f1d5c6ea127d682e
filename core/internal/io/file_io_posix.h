#ifndef DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_IO_POSIX_H_
#define DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_IO_POSIX_H_

#include <sys/types.h>

#include <string>

#include "core/internal/io/unique_file.h"

// What only the POSIX pieces of the file layer use, beside file_io.h.
namespace core::internal {

// Opens `path` for writing with the extra `flags` (O_CREAT, O_TRUNC, …) and
// `mode`, without waiting: a pipe that no program reads fails (ENXIO).
UniqueFile OpenForWriting(const std::string& path, int flags, mode_t mode);

// Opens the existing regular file `path` for reading and writing.
UniqueFile OpenForUpdate(const std::string& path);

// Opens the folder `path`, for fsync() or as a base for new files.
UniqueFile OpenFolder(const std::string& path);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_IO_POSIX_H_
