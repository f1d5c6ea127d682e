#include <windows.h>

#include <new>

#include "core/internal/base/huge_page_allocator.h"

namespace core::internal {

// Large pages need a privilege that users rarely hold; committed pages are
// filled on first touch, as mmap()'s are.
void* MapHugePages(std::size_t bytes) {
  void* memory =
      VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void UnmapHugePages(void* memory, std::size_t) {
  VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace core::internal
