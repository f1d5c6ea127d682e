#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TWO_THREAD_ADDRESSES_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TWO_THREAD_ADDRESSES_H_

#include <cstddef>
#include <memory>
#include <optional>

#include "core/internal/base/helper_thread.h"
#include "core/internal/base/prefetch.h"
#include "core/internal/collect/address_collection.h"
#include "core/internal/collect/domain_exclusion.h"
#include "core/internal/collect/domain_grouping.h"
#include "core/internal/collect/domain_sieve.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {

// Collects the domains of addresses in two threads, as TwoThreadScan does
// those behind the first "@" of lines: each piece of text is halved at a
// line end and each thread finds the addresses of one half, filing their
// domains by shard; then each thread sifts the domains of one shard, from
// both halves in line order, into that shard of the result. The two
// streams take turns: the one that read a piece's second half goes on with
// its unfinished line in the next piece's first half.
//
// The invariants of a run are TwoThreadScan's: the caller asks
// MayAddInTwoThreads() before each scan, for as many domains as the piece
// and the line kept before it hold bytes; each thread writes only its half
// and, while it sifts, the sieve and shard of the result with its number;
// the helper is declared last, so that a failure waits for its job first.
class TwoThreadAddresses {
 public:
  // REQUIRES: `helper` is not null. `grouping` as for DomainBatch.
  TwoThreadAddresses(const DomainExclusion& exclusion, StringListImpl& result,
                     const DomainGrouping* grouping,
                     std::unique_ptr<HelperThread> helper);
  TwoThreadAddresses(const TwoThreadAddresses&) = delete;
  TwoThreadAddresses& operator=(const TwoThreadAddresses&) = delete;

  // Adds the domains of the addresses in [begin, end), which goes on from
  // the text scanned before; a line may go on past `end`, and the one that
  // went on into it gives its addresses before `begin` too, at most
  // AddressStream::kMaxKept bytes of them.
  void ScanText(const char* begin, const char* end);
  // Ends the stream's last line and adds what it gave.
  void FinishText();

  // Lists the entries added so far in the result, as pending entries.
  void ListAdded() noexcept { result_.ListShardEntries(); }

  // The stream that goes on with the unfinished line, handed over for the
  // rest of the text to be read in one thread.
  AddressStream TakeStream() { return std::move(halves_[first_].stream); }

 private:
  // What one thread changes as it goes, on cache lines of its own.
  struct alignas(kCacheLine) Half {
    Half(const DomainExclusion& exclusion, StringListImpl& result,
         const DomainGrouping* grouping)
        : sieve(exclusion, result, DomainSieve::Adding::kToShard),
          found(grouping, FoundDomains::Filing::kByShard) {
      stream.SendTo(found);
    }
    // Not moved: the stream sends to `found`.
    Half(const Half&) = delete;
    Half& operator=(const Half&) = delete;

    DomainSieve sieve;  // of the shard with the same number
    FoundDomains found;
    AddressStream stream;
  };

  // Sifts what `earlier` and then `later` found, each thread one shard.
  void Sift(const Half& earlier, const Half& later);

  StringListImpl& result_;
  const ShardAdds shard_adds_;
  Half halves_[2];
  int first_ = 0;  // the half whose stream goes on with the unfinished line
  const std::unique_ptr<HelperThread> helper_;
};

// Collects the domains of address text that comes in consecutive pieces, a
// stream's chunks or a loaded text's: in two threads (TwoThreadAddresses)
// as long as what a piece may add cannot fill up the result list; from
// then on, or where a second thread does not pay or does not start, in one
// thread and in line order.
class AddressPieces {
 public:
  // Pieces are at most `piece_size` bytes. `grouping` as for DomainBatch.
  AddressPieces(const DomainExclusion& exclusion,
                const DomainGrouping* grouping, StringListImpl& result,
                std::size_t piece_size, bool two_threads_pay,
                const HelperStarter& start_helper);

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
  // Whether a piece of `size` bytes is read in two threads; where the
  // result might fill up, one thread goes on with the unfinished line.
  bool TwoThreadsFor(std::size_t size);

  StringListImpl& result_;
  FoundDomains found_;
  DomainSieve sieve_;
  AddressStream stream_;
  std::optional<TwoThreadAddresses> two_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TWO_THREAD_ADDRESSES_H_
