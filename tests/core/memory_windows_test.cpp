#include <windows.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/domain_collection.h"
#include "core/internal/base/big_memory.h"
#include "core/internal/base/big_memory_windows.h"
#include "tests/support/string_lists.h"

namespace core::internal {
namespace {

MEMORY_BASIC_INFORMATION Query(const void* at) {
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(at, &info, sizeof info);
  return info;
}

// A big array is committed whole when it is made, so that no touch of it
// can find the system out of memory.
TEST(MemoryWindowsTest, BigArraysAreCommittedWhenMade) {
  constexpr std::size_t kSize = std::size_t{40} << 20;
  BigArrayAllocator<char> allocator;
  char* const memory = allocator.allocate(kSize);
  EXPECT_EQ(Query(memory).State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(Query(memory + kSize - 1).State, static_cast<DWORD>(MEM_COMMIT));
  memory[kSize - 1] = 2;
  EXPECT_EQ(memory[kSize - 1], 2);
  allocator.deallocate(memory, kSize);
}

// A system out of memory refuses the commit: the run says "Zu wenig
// Arbeitsspeicher" and keeps what the list held, where a fault on touch
// would have ended the program.
TEST(MemoryWindowsTest, RefusedCommitIsOutOfMemoryAndKeepsTheList) {
  test::Lines addresses;
  for (int i = 0; i < 300000; ++i) {
    addresses.push_back("a@firma" + std::to_string(i) + ".de");
  }
  const StringList lines = test::ListOf(addresses);
  StringList domains(StringList::Order::kSorted);
  domains.Add("alt.de");
  const VirtualAllocCall commit = BigMemoryCommit();
  BigMemoryCommit() = [](LPVOID, SIZE_T, DWORD, DWORD) -> LPVOID {
    SetLastError(ERROR_COMMITMENT_LIMIT);
    return nullptr;
  };
  const std::string failure =
      test::FailureOf([&] { CollectDomains(lines, "", domains); });
  BigMemoryCommit() = commit;
  EXPECT_EQ(failure, "Zu wenig Arbeitsspeicher");
  ASSERT_GT(domains.Count(), 0u);
  EXPECT_TRUE(domains.Contains("alt.de"));
}

}  // namespace
}  // namespace core::internal
