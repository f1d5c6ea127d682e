#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_BATCH_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_BATCH_H_

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "core/internal/collect/domain_grouping.h"
#include "core/internal/collect/domain_rule.h"
#include "core/internal/collect/domain_sieve.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {

// Collects in one thread: raw domains are offered in line order, each is
// folded and hashed into the batch at once, and a full batch goes through
// the sieve together, so that its lookups overlap.
class DomainBatch {
 public:
  // `exclusion`, `result` and `grouping`, null where the run does not
  // group, must outlive the batch; merge the result (MergeOnExit) after
  // Flush().
  DomainBatch(const DomainExclusion& exclusion, StringListImpl& result,
              const DomainGrouping* grouping);
  DomainBatch(const DomainBatch&) = delete;
  DomainBatch& operator=(const DomainBatch&) = delete;

  // Offers the text behind the first "@" of a line, at most
  // kMaxDomainLength bytes; it is copied. Throws like StringListImpl::Append.
  void Offer(std::string_view raw_domain) {
    char* folded = scratch_.get() + size_ * kMaxDomainLength;
    Candidate& candidate = candidates_[size_];
    candidate = {std::string_view(folded, raw_domain.size()),
                 FoldDomainInto(raw_domain, folded)};
    if (grouping_ != nullptr && !grouping_->Group(candidate)) return;
    if (++size_ == kCapacity) Flush();
  }

  // Tests and adds every domain offered so far.
  void Flush();

 private:
  static constexpr std::size_t kCapacity = 1024;

  DomainSieve sieve_;
  const DomainGrouping* const grouping_;
  std::unique_ptr<Candidate[]> candidates_;
  std::unique_ptr<char[]> scratch_;
  std::size_t size_ = 0;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_BATCH_H_
