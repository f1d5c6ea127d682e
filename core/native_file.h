#ifndef DOMAINSAMMLER_CORE_NATIVE_FILE_H_
#define DOMAINSAMMLER_CORE_NATIVE_FILE_H_

namespace core {

// An open file as the system names it: a descriptor on POSIX systems, a
// HANDLE on Windows. One that a caller passes in stays the caller's to
// close.
#ifdef _WIN32
using NativeFile = void*;
#else
using NativeFile = int;
#endif

// The program's standard input, output and error.
NativeFile StandardInput();
NativeFile StandardOutput();
NativeFile StandardError();

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_NATIVE_FILE_H_
