#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_BYTE_BLOCK_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_BYTE_BLOCK_H_

#include <cstddef>

namespace core::internal {

// One owned block of memory that never moves, straight from the system
// (AllocateBigMemory()).
class ByteBlock {
 public:
  ByteBlock() = default;
  // Throws std::bad_alloc when the memory cannot be had.
  explicit ByteBlock(std::size_t capacity);
  ByteBlock(ByteBlock&& other) noexcept;
  ByteBlock& operator=(ByteBlock&& other) noexcept;
  ByteBlock(const ByteBlock&) = delete;
  ByteBlock& operator=(const ByteBlock&) = delete;
  ~ByteBlock();

  char* data() const { return data_; }
  std::size_t capacity() const { return capacity_; }

 private:
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_BYTE_BLOCK_H_
