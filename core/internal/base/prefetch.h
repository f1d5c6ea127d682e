#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_PREFETCH_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_PREFETCH_H_

#include <cstddef>

namespace core::internal {

// The bytes the processor fetches at once. Data that two threads change
// goes on lines of its own, or each write takes the line from the other.
inline constexpr std::size_t kCacheLine = 64;

// Asks the processor to start loading `address` into the cache; a hint that
// never faults and changes nothing.
inline void Prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  static_cast<void>(address);
#endif
}

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_PREFETCH_H_
