#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_PARALLEL_ADDRESSES_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_PARALLEL_ADDRESSES_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core/internal/base/helper_thread.h"
#include "core/internal/base/prefetch.h"
#include "core/internal/collect/address_collection.h"
#include "core/internal/collect/domain_exclusion.h"
#include "core/internal/collect/domain_grouping.h"
#include "core/internal/collect/domain_sieve.h"
#include "core/internal/collect/parallel_scan.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {

// Collects the domains of addresses in parallel, as ParallelScan does
// those behind the first "@" of lines: each piece of text is cut at line
// starts into one part per thread and each thread finds the addresses of
// one part, filing their domains by shard; then each thread sifts the
// domains of its shards, from every part in line order, into those shards
// of the result. The streams take turns: the one that read a piece's last
// part goes on with its unfinished line in the next piece's first part.
//
// The invariants of a run are ParallelScan's: the caller asks
// MayAddInParallel() before each scan, for as many domains as the piece
// and the line kept before it hold bytes; each thread writes only its part
// and, while it sifts, its sieve and its shards of the result; the team is
// declared last, so that a failure waits for its parts first.
class ParallelAddresses {
 public:
  // REQUIRES: `team` is not null. `grouping` as for DomainBatch.
  ParallelAddresses(const DomainExclusion& exclusion, StringListImpl& result,
                    const DomainGrouping* grouping,
                    std::unique_ptr<HelperTeam> team);
  ParallelAddresses(const ParallelAddresses&) = delete;
  ParallelAddresses& operator=(const ParallelAddresses&) = delete;

  // Adds the domains of the addresses in [begin, end), which goes on from
  // the text scanned before; a line may go on past `end`, and the one that
  // went on into it gives its addresses before `begin` too, at most
  // AddressStream::kMaxKept bytes of them.
  void ScanText(const char* begin, const char* end);
  // Ends the stream's last line, adds what it gave and lists, on the team,
  // what the run added.
  void FinishText();

  // The stream that goes on with the unfinished line, handed over for the
  // rest of the text to be read in one thread.
  AddressStream TakeStream() { return std::move(streams_[0]->stream); }

 private:
  // What one thread finds as it goes, on cache lines of its own.
  struct alignas(kCacheLine) Stream {
    explicit Stream(const DomainGrouping* grouping)
        : found(grouping, FoundDomains::Filing::kByShard) {
      stream.SendTo(found);
    }
    // Not moved: the stream sends to `found`.
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    FoundDomains found;
    AddressStream stream;
  };
  // What one thread sifts with, on cache lines of its own.
  struct alignas(kCacheLine) Sieve {
    Sieve(const DomainExclusion& exclusion, StringListImpl& result)
        : sieve(exclusion, result, DomainSieve::Adding::kToShard) {}
    DomainSieve sieve;
  };

  // Sifts what the streams found, in their order, each thread its shards.
  void Sift();

  const ShardAdds shard_adds_;
  // In line order of the last piece read, save that the first goes on with
  // the unfinished line.
  std::vector<std::unique_ptr<Stream>> streams_;
  std::vector<std::unique_ptr<Sieve>> sieves_;  // one per team member
  const std::unique_ptr<HelperTeam> team_;
};

// Collects the domains of address text that comes in consecutive pieces, a
// stream's chunks or a loaded text's: in parallel (ParallelAddresses) as
// long as what a piece may add cannot fill up the result list; from then
// on, or where more threads do not pay or do not start, in one thread and
// in line order.
class AddressPieces {
 public:
  // Pieces are at most `piece_size` bytes. `grouping` as for DomainBatch.
  AddressPieces(const DomainExclusion& exclusion,
                const DomainGrouping* grouping, StringListImpl& result,
                std::size_t piece_size, bool parallel_pays,
                const ParallelRule& rule);

  // Adds the domains of the piece [begin, end), which goes on from the last.
  void Scan(const char* begin, const char* end);
  // Ends the last line and adds what it gave.
  void Finish();

 private:
  // A piece's domains come from its bytes and from the unfinished line
  // kept before it.
  static std::size_t MostFrom(std::size_t piece_size) {
    return piece_size + AddressStream::kMaxKept + 1;
  }
  // Whether a piece of `size` bytes is read in parallel; where the result
  // might fill up, one thread goes on with the unfinished line.
  bool ParallelFor(std::size_t size);

  StringListImpl& result_;
  FoundDomains found_;
  DomainSieve sieve_;
  AddressStream stream_;
  std::optional<ParallelAddresses> parallel_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_PARALLEL_ADDRESSES_H_
