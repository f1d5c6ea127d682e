/*
 * Hands out zero-filled private memory mapped straight from the kernel, owned by one ByteBlock at
 * a time. Pointer and capacity move together, since unmapping needs the size that was mapped.
 */
#include "core/internal/byte_block.h"

#include <sys/mman.h>

#include <new>
#include <utility>

#include "core/internal/huge_page_allocator.h"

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

void UnmapHugePages(void* memory, std::size_t bytes) { munmap(memory, bytes); }

ByteBlock::ByteBlock(std::size_t capacity) {
  // mmap refuses a length of 0, which would end in bad_alloc.
  if (capacity == 0) return;
  data_ = static_cast<char*>(MapHugePages(capacity));
  capacity_ = capacity;
}

ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)) {}

// Swaps, so the block held before is unmapped when `other` is destroyed, not here.
ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

ByteBlock::~ByteBlock() {
  if (data_ != nullptr) UnmapHugePages(data_, capacity_);
}

}  // namespace core::internal
