#ifndef DOMAINSAMMLER_CORE_INTERNAL_FILE_KIND_H_
#define DOMAINSAMMLER_CORE_INTERNAL_FILE_KIND_H_

namespace core::internal {

// Whether `fd` is a pipe or a socket. Their writer is cut off unless they
// are read to the end; a file or a device can be left where its text ends.
bool IsPipeOrSocket(int fd);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_FILE_KIND_H_
