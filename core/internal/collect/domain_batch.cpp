#include "core/internal/collect/domain_batch.h"

#include <utility>

namespace core::internal {

DomainBatch::DomainBatch(const DomainExclusion& exclusion,
                         StringListImpl& result, const DomainGrouping* grouping)
    : sieve_(exclusion, result, DomainSieve::Adding::kAppend),
      grouping_(grouping),
      candidates_(std::make_unique<Candidate[]>(kCapacity)),
      scratch_(std::make_unique<char[]>(kCapacity * kMaxDomainLength)) {}

void DomainBatch::Flush() {
  // Emptied first: a failure must not leave candidates to be added again.
  const std::size_t size = std::exchange(size_, 0);
  sieve_.Sift(std::span(candidates_.get(), size));
}

}  // namespace core::internal
