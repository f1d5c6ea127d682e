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

#ifdef _WIN32
// Breaks off a write to a pipe that the thread `thread_id` waits in, as a
// pipe that nobody reads makes it wait for ever; the save then ends as
// stopped where its progress says stop. Touches no other write, so that no
// file is left half-written by it. A thread about to write is missed:
// called again until the thread has ended.
void BreakOffPipeWrite(unsigned long thread_id);
#endif

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_NATIVE_FILE_H_
