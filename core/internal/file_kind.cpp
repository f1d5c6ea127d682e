/*
 * Classifies an open descriptor by what fstat() reports; a failed fstat() gives false.
 */
#include "core/internal/file_kind.h"

#include <sys/stat.h>

namespace core::internal {

bool IsPipeOrSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 &&
         (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

}  // namespace core::internal
