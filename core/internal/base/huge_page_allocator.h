#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_HUGE_PAGE_ALLOCATOR_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_HUGE_PAGE_ALLOCATOR_H_

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace core::internal {

// Memory that the program or the system may write into at once, such as a
// read's buffer. Throws std::bad_alloc.
void* MapHugePages(std::size_t bytes);
// Memory that only the program's own code touches, backed as it is
// touched, so that a generous guess costs what is used. Throws
// std::bad_alloc.
void* ReserveHugePages(std::size_t bytes);
// Gives back what either of them gave.
void UnmapHugePages(void* memory, std::size_t bytes);
inline constexpr std::size_t kHugePageThreshold = std::size_t{2} << 20;

// Serves big arrays from huge pages, where a list of millions of entries
// would otherwise take hundreds of thousands of page faults; small ones come
// from the ordinary heap.
template <typename T>
class HugePageAllocator {
 public:
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePageThreshold) {
      return std::allocator<T>().allocate(n);
    }
    return static_cast<T*>(ReserveHugePages(bytes));
  }

  void deallocate(T* memory, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePageThreshold) {
      std::allocator<T>().deallocate(memory, n);
    } else {
      UnmapHugePages(memory, bytes);
    }
  }

  friend bool operator==(const HugePageAllocator&,
                         const HugePageAllocator&) = default;
};

// A vector for arrays that may hold millions of elements.
template <typename T>
using BigVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_HUGE_PAGE_ALLOCATOR_H_
