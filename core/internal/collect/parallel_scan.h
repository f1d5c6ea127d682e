#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_PARALLEL_SCAN_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_PARALLEL_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/internal/base/helper_thread.h"
#include "core/internal/base/prefetch.h"
#include "core/internal/collect/domain_grouping.h"
#include "core/internal/collect/domain_rule.h"
#include "core/internal/collect/domain_scanner.h"
#include "core/internal/collect/domain_sieve.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {

// When and in how many threads a collection run goes. Tests and fuzzers
// lower the sizes, so that small inputs reach the parallel paths, and
// stand in a helper that fails or does not start.
struct ParallelRule {
  // A loaded text shorter than this is scanned in one thread: starting
  // threads would cost more than it saves.
  std::size_t least_text = std::size_t{4} << 20;
  // A stream read in smaller chunks is scanned in one thread: handing each
  // chunk over would cost more than it saves.
  std::size_t least_chunk = std::size_t{64} << 10;
  // A loaded text is scanned this many bytes at a time; progress is told
  // and a stop is heard in between.
  std::size_t piece = std::size_t{1} << 20;
  // The threads a run takes at most: one per shard of the result, fewer
  // where the machine has fewer.
  int threads = ThreadsToUse(StringListImpl::kShards);
  HelperStarter start_helper;
};

// The helpers of a run that takes more than one thread by `rule`; null
// where none starts.
std::unique_ptr<HelperTeam> StartTeamOrNull(const ParallelRule& rule);

// A piece of text [begin, end) cut into `count` parts of about equal size,
// each later one starting a line. Only parts at the end may be empty.
class LineParts {
 public:
  // REQUIRES: 1 <= count <= StringListImpl::kShards.
  LineParts(const char* begin, const char* end, int count);

  const char* Begin(int part) const {
    return part == 0 ? begin_ : ends_[part - 1];
  }
  const char* End(int part) const { return ends_[part]; }
  bool Empty(int part) const { return Begin(part) == End(part); }

 private:
  const char* const begin_;
  const char* ends_[StringListImpl::kShards];
};

// Whether threads may add up to `most` more entries to `result` at once,
// and room for them is reserved. Only a sorted list hides the order in which
// its entries came, and only a list that cannot fill up takes the same
// entries in any order; any other runs in one thread, in line order.
bool MayAddInParallel(StringListImpl& result, std::size_t most);

// The domains that one thread found in its part of a piece, folded and
// hashed, filed by shard (StringListImpl::ShardOf()) in line order.
class ShardedCandidates {
 public:
  // `grouping`, null where the run does not group, must outlive this.
  explicit ShardedCandidates(const DomainGrouping* grouping)
      : grouping_(grouping) {}

  // Empties, and makes room for the domains of `text_size` bytes of text
  // and of the unfinished line before them.
  void Clear(std::size_t text_size);

  // Files a copy of the folded `raw_domain` under its shard.
  void Offer(std::string_view raw_domain) {
    char* folded = bytes_.get() + used_;
    Candidate candidate = {std::string_view(folded, raw_domain.size()),
                           FoldDomainInto(raw_domain, folded)};
    used_ += raw_domain.size();
    if (grouping_ != nullptr && !grouping_->Group(candidate)) return;
    shards_[StringListImpl::ShardOf(candidate.hash)].push_back(candidate);
  }

  std::span<const Candidate> Of(int shard) const { return shards_[shard]; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::vector<Candidate> shards_[StringListImpl::kShards];
  const DomainGrouping* const grouping_;
};

// Collects the domains of address text in parallel, so that each byte is
// scanned once and each domain looked up once: each piece is cut at line
// starts into one part per thread and each thread files the domains of
// one part by shard; then each thread sifts the domains of its shards
// (StringListImpl::ForShardsOf()), from every part in line order, into
// those shards of the result.
//
// The invariants of a run:
//  - The result is a sorted list with room for all it may take: the
//    caller asks MayAddInParallel() before a piece is scanned, since
//    listing what the shards took, at the end of the run, must not fail.
//  - While the threads scan, each writes only its part's scanner and
//    candidates; while they sift, each writes only its sieve and its shards
//    of the result, reading the candidates of every part, which nobody
//    writes then. HelperTeam::RunAll() hands them back.
//  - The members are declared in the order that makes this safe when a
//    failure ends the run: the team goes first and waits for its parts,
//    then the parts, and last `shard_adds_`, which lists what the threads
//    added.
class ParallelScan {
 public:
  // REQUIRES: `team` is not null. `grouping` as for DomainBatch.
  ParallelScan(const DomainExclusion& exclusion, StringListImpl& result,
               const DomainGrouping* grouping,
               std::unique_ptr<HelperTeam> team);
  ParallelScan(const ParallelScan&) = delete;
  ParallelScan& operator=(const ParallelScan&) = delete;

  // Scans [begin, end), which goes on from the previous piece, and adds its
  // domains; false once a NUL byte has ended the text.
  bool Scan(const char* begin, const char* end);

  // As DomainScanner's: the unfinished line's domain.
  std::string_view DomainSoFar(const char* end) const {
    return parts_[0]->scanner.DomainSoFar(end);
  }
  void MoveDomainSoFar(const char* moved) {
    parts_[0]->scanner.MoveDomainSoFar(moved);
  }
  const char* domain_start() const { return parts_[0]->scanner.domain_start(); }

  // Ends the last line at `text_end`, adds its domain and lists, on the
  // team, what the run added.
  void Finish(const char* text_end);

 private:
  // Sifts every part's candidates, each thread those of its shards.
  void Sift();

  // What one thread changes as it goes, on cache lines of its own, so that
  // the other threads' writes do not keep taking them away.
  struct alignas(kCacheLine) Part {
    Part(const DomainExclusion& exclusion, StringListImpl& result,
         const DomainGrouping* grouping)
        : sieve(exclusion, result, DomainSieve::Adding::kToShard),
          candidates(grouping),
          scanner(candidates) {}
    // Not moved: the scanner files into `candidates`.
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    DomainSieve sieve;  // of the thread's shards
    ShardedCandidates candidates;
    DomainScanner<ShardedCandidates> scanner;
    bool goes_on = true;
  };

  const ShardAdds shard_adds_;
  std::vector<std::unique_ptr<Part>> parts_;  // one per team member
  const std::unique_ptr<HelperTeam> team_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_PARALLEL_SCAN_H_
