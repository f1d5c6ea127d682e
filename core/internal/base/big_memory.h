#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_BIG_MEMORY_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_BIG_MEMORY_H_

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace core::internal {

// Zero-filled memory for a big block or array, straight from the system,
// which backs its pages as they are touched. On Linux an anonymous mapping
// in transparent huge pages where the system has them, so that an array of
// millions of entries takes few page faults. On Windows committed memory
// (huge pages there need a privilege users rarely hold): it counts against
// the system's commit limit at once, so that a system out of memory says
// so here, as std::bad_alloc, and never as a fault on first touch. Throws
// std::bad_alloc.
void* AllocateBigMemory(std::size_t bytes);
// Gives back what AllocateBigMemory() gave.
void FreeBigMemory(void* memory, std::size_t bytes);

// Arrays this large come from AllocateBigMemory(), smaller ones from the
// heap. Low enough that a table that one of many threads outgrows goes
// back to the system at once, rather than stay in that thread's heap.
inline constexpr std::size_t kBigMemoryThreshold = std::size_t{256} << 10;
// Memory this large is worth backing with huge pages.
inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// Allocates as kBigMemoryThreshold says.
template <typename T>
class BigArrayAllocator {
 public:
  using value_type = T;

  BigArrayAllocator() = default;
  template <typename U>
  BigArrayAllocator(const BigArrayAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kBigMemoryThreshold) {
      return std::allocator<T>().allocate(n);
    }
    return static_cast<T*>(AllocateBigMemory(bytes));
  }

  void deallocate(T* memory, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kBigMemoryThreshold) {
      std::allocator<T>().deallocate(memory, n);
    } else {
      FreeBigMemory(memory, bytes);
    }
  }

  friend bool operator==(const BigArrayAllocator&,
                         const BigArrayAllocator&) = default;
};

// A vector for arrays that may hold millions of elements.
template <typename T>
using BigVector = std::vector<T, BigArrayAllocator<T>>;

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_BIG_MEMORY_H_
