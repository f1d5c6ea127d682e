#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TWO_THREAD_SCAN_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TWO_THREAD_SCAN_H_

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

// When a collection run takes two threads. Tests and fuzzers lower the
// sizes, so that small inputs reach the two-thread paths, and stand in a
// helper that fails or does not start.
struct TwoThreadRule {
  // A loaded text shorter than this is scanned in one thread: starting a
  // thread would cost more than it saves.
  std::size_t least_text = std::size_t{4} << 20;
  // A stream read in smaller chunks is scanned in one thread: handing each
  // chunk over would cost more than it saves.
  std::size_t least_chunk = std::size_t{64} << 10;
  // A loaded text is scanned this many bytes at a time; progress is told
  // and a stop is heard in between.
  std::size_t piece = std::size_t{1} << 20;
  HelperStarter start_helper;
};

// Where the line after the first line end from `from` on starts; `end`
// when none comes. A piece of text is halved there.
const char* NextLineStart(const char* from, const char* end);

// Whether two threads may add up to `most` more entries to `result`, and
// room for them is reserved. Only a sorted list hides the order in which
// its entries came, and only a list that cannot fill up takes the same
// entries in any order; any other runs in one thread, in line order.
bool MayAddInTwoThreads(StringListImpl& result, std::size_t most);

// The domains that one thread found in its half of a piece, folded and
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

// Collects the domains of address text in two threads, so that each byte
// is scanned once and each domain looked up once: each piece is cut at a
// line end near its middle and each thread files the domains of one half
// by shard; then each thread sifts the domains of one shard, from both
// halves in line order, into that shard of the result.
//
// The invariants of a run:
//  - The result is a sorted list with room for all it may take: the
//    caller asks MayAddInTwoThreads() before a piece is scanned, since
//    listing what the shards took (ListAdded()) must not fail.
//  - While the helper scans, it writes only the second half's scanner and
//    candidates; while it sifts, only the second shard's sieve and shard of
//    the result, reading the candidates of both halves, which nobody writes
//    then. The owner writes only the others. HelperThread::Wait() hands
//    them back.
//  - The members are declared in the order that makes this safe when a
//    failure ends the run: the helper goes first and waits for its job,
//    then the candidates and sieves, and last `shard_adds_`, which lists
//    what both threads added.
class TwoThreadScan {
 public:
  // REQUIRES: `helper` is not null. `grouping` as for DomainBatch.
  TwoThreadScan(const DomainExclusion& exclusion, StringListImpl& result,
                const DomainGrouping* grouping,
                std::unique_ptr<HelperThread> helper);
  TwoThreadScan(const TwoThreadScan&) = delete;
  TwoThreadScan& operator=(const TwoThreadScan&) = delete;

  // Scans [begin, end), which goes on from the previous piece, and adds its
  // domains; false once a NUL byte has ended the text.
  bool Scan(const char* begin, const char* end);

  // As DomainScanner's: the unfinished line's domain.
  std::string_view DomainSoFar(const char* end) const {
    return halves_[0].scanner.DomainSoFar(end);
  }
  void MoveDomainSoFar(const char* moved) {
    halves_[0].scanner.MoveDomainSoFar(moved);
  }
  const char* domain_start() const { return halves_[0].scanner.domain_start(); }

  // Ends the last line at `text_end` and adds its domain.
  void Finish(const char* text_end);

  // Lists the entries added so far in the result, as pending entries.
  void ListAdded() noexcept { result_.ListShardEntries(); }

 private:
  // Sifts the domains of both halves' shard `shard`.
  void SiftShard(int shard);
  // Sifts every shard, each in one thread.
  void Sift();

  // What one thread changes as it goes, on cache lines of its own, so that
  // the other thread's writes do not keep taking them away.
  struct alignas(kCacheLine) Half {
    Half(const DomainExclusion& exclusion, StringListImpl& result,
         const DomainGrouping* grouping)
        : sieve(exclusion, result, DomainSieve::Adding::kToShard),
          candidates(grouping),
          scanner(candidates) {}
    DomainSieve sieve;  // of the shard with the same number
    ShardedCandidates candidates;
    DomainScanner<ShardedCandidates> scanner;
    bool goes_on = true;
  };

  StringListImpl& result_;
  const ShardAdds shard_adds_;
  Half halves_[2];
  const std::unique_ptr<HelperThread> helper_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TWO_THREAD_SCAN_H_
