#ifndef DOMAINSAMMLER_CORE_INTERNAL_STORE_STRING_SORT_H_
#define DOMAINSAMMLER_CORE_INTERNAL_STORE_STRING_SORT_H_

#include <span>
#include <string_view>

namespace core::internal {

// Sorts `entries` into the order of std::string_view's operator<: bytes
// compared unsigned, a prefix first. Large inputs are split by their
// leading bytes, which reads each entry's bytes once per byte rather than
// once per comparison, and the parts are sorted on as many threads as the
// machine has and can start, up to eight. Never throws.
void SortStrings(std::span<std::string_view> entries) noexcept;

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_STORE_STRING_SORT_H_
