#include "core/internal/collect/domain_sieve.h"

#include <algorithm>
#include <array>
#include <optional>

namespace core::internal {

DomainSieve::DomainSieve(const DomainExclusion& exclusion,
                         StringListImpl& result, Adding adding)
    : exclusion_(exclusion), result_(result), adding_(adding) {}

bool DomainSieve::Excluded(const Candidate& candidate) {
  if (!exclusion_.Excludes(candidate.domain)) return false;
  const std::string& kept = judged_bytes_.emplace_back(candidate.domain);
  judged_excluded_.insert({kept, candidate.hash});
  return true;
}

void DomainSieve::Sift(std::span<const Candidate> candidates) {
  // A candidate's index slot is fetched kAhead candidates before its test,
  // and the entry it leads to kHalfway before.
  constexpr std::size_t kAhead = 32;
  constexpr std::size_t kHalfway = kAhead / 2;
  const std::size_t size = candidates.size();
  for (std::size_t i = 0; i < std::min(kAhead, size); ++i) {
    result_.PrefetchSlot(candidates[i].hash);
  }
  // located[i % kHalfway]: what Locate() gave for candidate i.
  std::array<StringListImpl::Located, kHalfway> located{};
  for (std::size_t i = 0; i < std::min(kHalfway, size); ++i) {
    located[i] = result_.Locate(candidates[i].hash);
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (i + kAhead < size) result_.PrefetchSlot(candidates[i + kAhead].hash);
    const StringListImpl::Located here = located[i % kHalfway];
    if (i + kHalfway < size) {
      located[i % kHalfway] = result_.Locate(candidates[i + kHalfway].hash);
    }
    const Candidate& candidate = candidates[i];
    // Every test only reads, and each one skips the domain, so asking the
    // cheap ones first gives the result of the order a user would think of.
    if (!judged_excluded_.empty() && judged_excluded_.contains(candidate)) {
      continue;
    }
    if (const std::optional<std::string_view> held =
            result_.FindCopy(candidate.domain, candidate.hash, here)) {
      if (result_.counted()) MetAgain(candidate, *held);
      continue;
    }
    if (Excluded(candidate)) continue;
    if (adding_ == Adding::kAppend) {
      result_.Append(candidate.domain, candidate.hash);
    } else {
      result_.AddToShard(candidate.domain, candidate.hash);
    }
  }
}

void DomainSieve::MetAgain(const Candidate& candidate, std::string_view held) {
  if (!exclusion_.HeldPassed() && !judged_kept_.contains(held)) {
    if (Excluded(candidate)) return;
    judged_kept_.insert(held);
  }
  EntryArena::MetAgain(held);
}

}  // namespace core::internal
