#include "core/internal/base/big_memory_windows.h"

#include <new>

#include "core/internal/base/big_memory.h"

namespace core::internal {

VirtualAllocCall& BigMemoryCommit() {
  static VirtualAllocCall commit = ::VirtualAlloc;
  return commit;
}

void* AllocateBigMemory(std::size_t bytes) {
  void* memory = BigMemoryCommit()(nullptr, bytes, MEM_RESERVE | MEM_COMMIT,
                                   PAGE_READWRITE);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void FreeBigMemory(void* memory, std::size_t) {
  VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace core::internal
