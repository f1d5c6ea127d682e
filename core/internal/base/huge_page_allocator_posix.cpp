/*
 * Maps private anonymous memory with mmap() and asks for huge pages from kHugePageThreshold
 * upwards.
 */
#include <sys/mman.h>

#include <new>

#include "core/internal/base/huge_page_allocator.h"

namespace core::internal {

void* MapHugePages(std::size_t bytes) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // Only advice, so its result is ignored: the mapping works with ordinary pages too.
  if (bytes >= kHugePageThreshold) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  return memory;
}

// mmap()'s pages are backed as they are touched anyway.
void* ReserveHugePages(std::size_t bytes) { return MapHugePages(bytes); }

// `bytes` is the size that was mapped; a smaller one could leave pages behind.
void UnmapHugePages(void* memory, std::size_t bytes) { munmap(memory, bytes); }

}  // namespace core::internal
