#ifndef DOMAINSAMMLER_CORE_INTERNAL_PREFETCH_H_
#define DOMAINSAMMLER_CORE_INTERNAL_PREFETCH_H_

namespace core::internal {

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

#endif  // DOMAINSAMMLER_CORE_INTERNAL_PREFETCH_H_
