#include <windows.h>
#include <gtest/gtest.h>

#include <cstddef>

#include "core/internal/base/huge_page_allocator.h"

namespace core::internal {
namespace {

MEMORY_BASIC_INFORMATION Query(const void* at) {
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(at, &info, sizeof info);
  return info;
}

// A big array is reserved for the whole guess and committed where it is
// used, so that the guess does not count against the system's commit
// limit; what threads touch is backed as they touch it.
TEST(MemoryWindowsTest, BigArraysAreCommittedAsUsed) {
  constexpr std::size_t kGuess = std::size_t{4} << 30;
  constexpr std::size_t kUsed = std::size_t{40} << 20;
  HugePageAllocator<char> allocator;
  char* const memory = allocator.allocate(kGuess);
  for (std::size_t at = 0; at < kUsed; at += 4096) memory[at] = 1;
  memory[kGuess - 1] = 2;
  EXPECT_EQ(Query(memory).State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(Query(memory + kUsed - 1).State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(Query(memory + kGuess / 2).State, static_cast<DWORD>(MEM_RESERVE));
  EXPECT_EQ(memory[kGuess - 1], 2);
  allocator.deallocate(memory, kGuess);
}

}  // namespace
}  // namespace core::internal
