#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_SIEVE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_SIEVE_H_

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/internal/collect/domain_exclusion.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {

// A folded domain and its hash, StringListImpl::HashOf() of it.
struct Candidate {
  std::string_view domain;
  std::uint64_t hash;
};

// The test every collected domain passes before it is added: not left out
// (DomainExclusion), not yet in the result list; one that is already there
// is counted (EntryArena's tally). Candidates are tested in the order
// given, with the index memory of later ones fetched ahead, so that the
// cache misses of successive lookups overlap; the outcome is that of
// testing and adding each one in turn.
class DomainSieve {
 public:
  // How a new domain goes into the result: appended in the order found, or
  // added to its shard by the thread that owns it (StringListImpl::AddToShard).
  enum class Adding { kAppend, kToShard };

  // `exclusion` and `result` must outlive the sieve.
  DomainSieve(const DomainExclusion& exclusion, StringListImpl& result,
              Adding adding);
  DomainSieve(const DomainSieve&) = delete;
  DomainSieve& operator=(const DomainSieve&) = delete;

  // Tests `candidates` in order and adds the new ones. Throws like
  // StringListImpl::Append(); what was added stays.
  void Sift(std::span<const Candidate> candidates);

 private:
  struct CandidateHash {
    std::size_t operator()(const Candidate& c) const { return c.hash; }
  };
  struct SameDomain {
    bool operator()(const Candidate& a, const Candidate& b) const {
      return a.domain == b.domain;
    }
  };

  // Whether the run leaves `candidate` out. The answer is remembered: the
  // most frequent domains of a list are often excluded ones (free mail),
  // and their later lines then cost one lookup, not a substring search.
  bool Excluded(const Candidate& candidate);

  // Counts the held copy of a candidate unless the run leaves it out; a
  // copy that passed another exclusion is asked about once.
  void MetAgain(const Candidate& candidate, std::string_view held);

  const DomainExclusion& exclusion_;
  // The held copies found not left out, where the exclusion changed.
  std::unordered_set<std::string_view> judged_kept_;
  // The domains found excluded so far, with their bytes, which must stay put.
  std::unordered_set<Candidate, CandidateHash, SameDomain> judged_excluded_;
  std::deque<std::string> judged_bytes_;
  StringListImpl& result_;
  const Adding adding_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_SIEVE_H_
