#ifndef DOMAINSAMMLER_CORE_INTERNAL_STORE_STRING_SORT_H_
#define DOMAINSAMMLER_CORE_INTERNAL_STORE_STRING_SORT_H_

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace core::internal {

// Sorts `entries` into the order of std::string_view's operator<: bytes
// compared unsigned, a prefix first. Large inputs are split by their
// leading bytes, which reads each entry's bytes once per byte rather than
// once per comparison, and the parts are sorted on as many threads as the
// machine has and can start, up to eight. Never throws.
void SortStrings(std::span<std::string_view> entries) noexcept;

// Entries grouped by their first byte: in bucket 0 the empty entry, which
// sorts first, in bucket 1 + b the entries that begin with byte b.
inline constexpr std::size_t kFirstByteBuckets = 257;
using FirstByteCounts = std::array<std::size_t, kFirstByteBuckets>;
inline std::size_t FirstByteBucket(std::string_view entry) {
  return entry.empty() ? 0 : 1 + static_cast<unsigned char>(entry[0]);
}

// SortStrings() for `entries` that are already grouped by
// FirstByteBucket(), bucket after bucket, `counts[b]` of them in bucket b;
// it need not read each entry's first byte again.
void SortGroupedStrings(std::span<std::string_view> entries,
                        const FirstByteCounts& counts) noexcept;

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_STORE_STRING_SORT_H_
