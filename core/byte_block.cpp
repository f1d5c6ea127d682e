/*
 * Owns a block of zero-filled memory mapped straight from the system: the constructor maps it, a
 * move passes it on, and the destructor unmaps it.
 */
#include "core/byte_block.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace core {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

ByteBlock::ByteBlock(std::size_t capacity) {
  // mmap rejects a length of 0, so an empty block maps nothing.
  if (capacity == 0) return;
  void* memory = mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // Fewer, larger page faults when a big file is read into the block.
  if (capacity >= kHugePage) madvise(memory, capacity, MADV_HUGEPAGE);
#endif
  data_ = static_cast<char*>(memory);
  capacity_ = capacity;
}

ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept {
  // The old mapping goes to `other`, whose destructor releases it; moving a block onto itself
  // changes nothing.
  std::swap(data_, other.data_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

ByteBlock::~ByteBlock() {
  if (data_ != nullptr) munmap(data_, capacity_);
}

}  // namespace core
