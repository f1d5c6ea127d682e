#ifndef DOMAINSAMMLER_CORE_INTERNAL_DOMAIN_BATCH_H_
#define DOMAINSAMMLER_CORE_INTERNAL_DOMAIN_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/internal/domain_rule.h"
#include "core/internal/string_list_impl.h"
#include "core/internal/substring_index.h"

namespace core::internal {

// The collection run's engine, shared by the run over loaded lines and the
// run over a stream. Raw domains are offered in line order; each is folded
// and hashed into a batch at once, and a full batch is tested against the
// result list with the index memory of later domains fetched ahead, so that
// the cache misses of successive lookups overlap. The outcome is that of
// testing each domain in turn: not excluded, not yet held, then added.
class DomainBatch {
 public:
  // `result` must outlive the batch; merge it (MergeOnExit) after Flush().
  DomainBatch(std::string_view exceptions, StringListImpl& result);
  // A batch for one of two threads: it takes only the domains of shard
  // `shard` of `result` and adds them with AddToShard(), so that the other
  // thread can do the same for the other shard.
  DomainBatch(std::string_view exceptions, StringListImpl& result, int shard);
  DomainBatch(const DomainBatch&) = delete;
  DomainBatch& operator=(const DomainBatch&) = delete;

  // Offers the text behind the first "@" of a line, at most
  // kMaxDomainLength bytes; it is copied. Throws like StringListImpl::Append.
  void Offer(std::string_view raw_domain) {
    // A shard holds one half of the hashes.
    if (shard_ != kAllShards && HalfOfDomain(raw_domain) != shard_) return;
    Candidate& candidate = candidates_[size_];
    char* folded = scratch_.get() + size_ * kMaxDomainLength;
    candidate.hash = FoldDomainInto(raw_domain, folded);
    candidate.domain = std::string_view(folded, raw_domain.size());
    if (++size_ == kCapacity) Flush();
  }

  // Tests and adds every domain offered so far.
  void Flush();

  // The most domains offered and not yet tested.
  static constexpr std::size_t kCapacity = 1024;

 private:
  static constexpr std::size_t kAhead = 32;
  static constexpr int kAllShards = -1;

  struct Candidate {
    std::string_view domain;
    std::uint64_t hash;
  };

  struct CandidateHash {
    std::size_t operator()(const Candidate& c) const { return c.hash; }
  };
  struct SameDomain {
    bool operator()(const Candidate& a, const Candidate& b) const {
      return a.domain == b.domain;
    }
  };

  // Whether the exceptions exclude `candidate`. The answer is remembered:
  // the most frequent domains of a list are often excluded ones (free mail),
  // and their later lines then cost one lookup, not a substring search.
  bool Excluded(const Candidate& candidate);

  SubstringIndex excluded_;
  // The domains found excluded so far, with their bytes, which must stay put.
  std::unordered_set<Candidate, CandidateHash, SameDomain> judged_excluded_;
  std::deque<std::string> judged_bytes_;
  StringListImpl& result_;
  const int shard_;
  std::unique_ptr<Candidate[]> candidates_;
  std::unique_ptr<char[]> scratch_;
  std::size_t size_ = 0;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_DOMAIN_BATCH_H_
