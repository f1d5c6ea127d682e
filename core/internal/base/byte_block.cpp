#include "core/internal/base/byte_block.h"

#include <new>
#include <utility>

#include "core/internal/base/big_memory.h"

namespace core::internal {

ByteBlock::ByteBlock(std::size_t capacity) {
  if (capacity == 0) return;
  data_ = static_cast<char*>(AllocateBigMemory(capacity));
  capacity_ = capacity;
}

ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)) {}

// Swapping leaves the old block to `other`, whose destructor unmaps it; assigning a block to
// itself changes nothing.
ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

ByteBlock::~ByteBlock() {
  if (data_ != nullptr) FreeBigMemory(data_, capacity_);
}

}  // namespace core::internal
