/*
 * Turns each block into bit masks of line ends and "@"s and walks the set bits in order, carrying
 * the open domain's start across blocks and calls as a pointer into the caller's text.
 */
#include "core/internal/domain_scanner.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/internal/byte_scan.h"
#include "core/internal/domain_rule.h"

namespace core::internal {

bool DomainScanner::Scan(const char* begin, const char* end) {
  for (const char* block = begin; block < end; block += kLineBlock) {
    const auto block_size =
        std::min(static_cast<std::size_t>(end - block), kLineBlock);
    LineBytes found = LineBytesOf(block, block_size);
    // The block's bytes that matter, in order: an "@" only where it starts
    // a line's domain.
    for (;;) {
      const std::uint64_t next =
          domain_ == nullptr ? (found.ends | found.ats) : found.ends;
      if (next == 0) break;
      const int i = std::countr_zero(next);
      // Sets bit i and all bits below it: next = 10100 gives i = 2 and 00111. Clearing these also
      // drops any "@" passed over inside a domain.
      const std::uint64_t through_i = next ^ (next - 1);
      if ((found.ends & through_i) != 0) {
        EndLine(block + i);
        if (block[i] == '\0') return false;
      } else {
        domain_ = block + i + 1;
      }
      found.ends &= ~through_i;
      found.ats &= ~through_i;
    }
  }
  return true;
}

std::string_view DomainScanner::DomainSoFar(const char* end) const {
  if (domain_ == nullptr) return {};
  return DomainBehindAt(domain_, end);
}

}  // namespace core::internal
