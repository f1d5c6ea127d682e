#include <sys/mman.h>

#include <new>

#include "core/internal/base/big_memory.h"

namespace core::internal {

void* AllocateBigMemory(std::size_t bytes) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  if (bytes >= kHugePageSize) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  return memory;
}

void FreeBigMemory(void* memory, std::size_t bytes) { munmap(memory, bytes); }

}  // namespace core::internal
