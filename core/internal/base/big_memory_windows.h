#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_BIG_MEMORY_WINDOWS_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_BIG_MEMORY_WINDOWS_H_

#include <windows.h>

namespace core::internal {

// The call through which AllocateBigMemory() commits, so that a test can
// refuse it as a system out of memory does; the test puts it back.
using VirtualAllocCall = decltype(&::VirtualAlloc);
VirtualAllocCall& BigMemoryCommit();

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_BIG_MEMORY_WINDOWS_H_
