#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_OUT_OF_MEMORY_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_OUT_OF_MEMORY_H_

#include <new>
#include <utility>

#include "core/failure.h"

namespace core::internal {

// Runs `operation` and returns its result; exhausted memory leaves it as
// Failure::OutOfMemory(), so that callers meet only Failure. Every public
// entry point of core that allocates goes through here.
template <typename Operation>
decltype(auto) ReportingOutOfMemory(Operation&& operation) {
  try {
    return std::forward<Operation>(operation)();
  } catch (const std::bad_alloc&) {
    throw Failure::OutOfMemory();
  }
}

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_OUT_OF_MEMORY_H_
