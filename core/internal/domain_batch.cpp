#include "core/internal/domain_batch.h"

#include <algorithm>
#include <utility>

namespace core::internal {

DomainBatch::DomainBatch(std::string_view exceptions, StringListImpl& result)
    : DomainBatch(exceptions, result, kAllShards) {}

DomainBatch::DomainBatch(std::string_view exceptions, StringListImpl& result,
                         int shard)
    : excluded_(exceptions),
      result_(result),
      shard_(shard),
      candidates_(std::make_unique<Candidate[]>(kCapacity)),
      scratch_(std::make_unique<char[]>(kCapacity * kMaxDomainLength)) {}

bool DomainBatch::Excluded(const Candidate& candidate) {
  if (candidate.domain.empty() || !excluded_.Contains(candidate.domain)) {
    return false;
  }
  const std::string& kept = judged_bytes_.emplace_back(candidate.domain);
  judged_excluded_.insert({kept, candidate.hash});
  return true;
}

void DomainBatch::Flush() {
  const std::size_t size = std::exchange(size_, 0);
  for (std::size_t i = 0; i < std::min(kAhead, size); ++i) {
    result_.PrefetchSlot(candidates_[i].hash);
  }
  for (std::size_t i = 0; i < size; ++i) {
    // The slot of a domain far ahead, then the entry of one halfway, whose
    // slot has arrived by now.
    if (i + kAhead < size) result_.PrefetchSlot(candidates_[i + kAhead].hash);
    if (i + kAhead / 2 < size) {
      result_.PrefetchEntry(candidates_[i + kAhead / 2].hash);
    }
    const Candidate& candidate = candidates_[i];
    // Every test only reads, and each one skips the domain, so asking the
    // cheap ones first gives the result of the order a user would think of.
    if (!judged_excluded_.empty() && judged_excluded_.contains(candidate)) {
      continue;
    }
    if (result_.Contains(candidate.domain, candidate.hash)) continue;
    if (Excluded(candidate)) continue;
    if (shard_ == kAllShards) {
      result_.Append(candidate.domain, candidate.hash);
    } else {
      result_.AddToShard(candidate.domain, candidate.hash);
    }
  }
}

}  // namespace core::internal
