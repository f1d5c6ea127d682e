#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_RULE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_RULE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/domain_collection.h"
#include "core/internal/store/fold_hash.h"

namespace core::internal {

// The rule that makes a domain of an address line, in one place: the bytes
// behind the line's first "@", at most kMaxDomainLength of them, with the
// ASCII letters folded to lower case. Every path that collects, over loaded
// lines or over a stream, cuts with DomainBehindAt() and folds with
// FoldDomainInto().

inline constexpr std::size_t kMaxDomainLength = core::kMaxDomainLength;

// The raw domain of a line whose first "@" stands right before `behind_at`
// and which ends at `line_end`.
inline std::string_view DomainBehindAt(const char* behind_at,
                                       const char* line_end) {
  return {behind_at, std::min(static_cast<std::size_t>(line_end - behind_at),
                              kMaxDomainLength)};
}

// The raw domain of `line`; nullopt when the line holds no "@".
inline std::optional<std::string_view> RawDomainOf(std::string_view line) {
  const std::size_t at = line.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  return DomainBehindAt(line.data() + at + 1, line.data() + line.size());
}

// Writes the raw domain `raw` folded to `out`, which has room for
// raw.size() bytes, and returns the hash of what it wrote, as
// StringListImpl::HashOf() gives it.
inline std::uint64_t FoldDomainInto(std::string_view raw, char* out) {
  return CopyAndHash<true>(raw, out);
}

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_RULE_H_
