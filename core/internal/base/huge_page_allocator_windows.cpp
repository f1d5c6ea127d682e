#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "core/internal/base/huge_page_allocator.h"

namespace core::internal {
namespace {

// Reserved memory is committed in steps of this size around the first
// touch.
constexpr std::uintptr_t kCommitStep = std::uintptr_t{2} << 20;

struct Range {
  std::uintptr_t begin;
  std::uintptr_t end;
};

// The reservations that are committed as they are touched. The handler
// only reads them, under the shared lock.
SRWLOCK ranges_lock = SRWLOCK_INIT;
std::vector<Range> ranges;

// Commits the step of a reservation that a thread touched first, and lets
// the thread go on; leaves any other fault to the system. Where the system
// has no memory left to commit, the fault stays one and ends the program,
// as a touch of overcommitted memory does on Linux.
LONG CALLBACK CommitOnTouch(EXCEPTION_POINTERS* fault) {
  const EXCEPTION_RECORD& record = *fault->ExceptionRecord;
  if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION ||
      record.NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const std::uintptr_t address = record.ExceptionInformation[1];
  bool committed = false;
  AcquireSRWLockShared(&ranges_lock);
  for (const Range& range : ranges) {
    if (address < range.begin || address >= range.end) continue;
    const std::uintptr_t step =
        range.begin + (address - range.begin) / kCommitStep * kCommitStep;
    const std::uintptr_t size = std::min(kCommitStep, range.end - step);
    committed = VirtualAlloc(reinterpret_cast<void*>(step), size, MEM_COMMIT,
                             PAGE_READWRITE) != nullptr;
    break;
  }
  ReleaseSRWLockShared(&ranges_lock);
  return committed ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// Large pages need a privilege that users rarely hold; committed pages are
// filled on first touch, as mmap()'s are.
void* MapHugePages(std::size_t bytes) {
  void* memory =
      VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

// Committed memory counts against the system's commit limit whether it is
// touched or not, so a generous guess is only reserved.
void* ReserveHugePages(std::size_t bytes) {
  static std::once_flag handler_added;
  std::call_once(handler_added,
                 [] { AddVectoredExceptionHandler(1, CommitOnTouch); });
  void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
  if (memory == nullptr) throw std::bad_alloc();
  const auto begin = reinterpret_cast<std::uintptr_t>(memory);
  AcquireSRWLockExclusive(&ranges_lock);
  try {
    ranges.push_back({begin, begin + bytes});
  } catch (...) {
    ReleaseSRWLockExclusive(&ranges_lock);
    VirtualFree(memory, 0, MEM_RELEASE);
    throw;
  }
  ReleaseSRWLockExclusive(&ranges_lock);
  return memory;
}

void UnmapHugePages(void* memory, std::size_t) {
  const auto begin = reinterpret_cast<std::uintptr_t>(memory);
  AcquireSRWLockExclusive(&ranges_lock);
  std::erase_if(ranges,
                [begin](const Range& range) { return range.begin == begin; });
  ReleaseSRWLockExclusive(&ranges_lock);
  VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace core::internal
