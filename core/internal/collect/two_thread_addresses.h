#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TWO_THREAD_ADDRESSES_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TWO_THREAD_ADDRESSES_H_

#include <cstddef>
#include <memory>

#include "core/internal/base/helper_thread.h"
#include "core/internal/base/prefetch.h"
#include "core/internal/collect/address_collection.h"
#include "core/internal/collect/domain_exclusion.h"
#include "core/internal/collect/domain_grouping.h"
#include "core/internal/collect/domain_sieve.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {

// Collects the domains of addresses in two threads, as TwoThreadScan does
// those behind the first "@" of lines: each run of lines, or piece of a
// stream, is halved at a line end and each thread finds the addresses of
// one half, its domains filed by shard; then each thread sifts the domains
// of one shard, from both halves in line order, into that shard of the
// result.
//
// The invariants of a run are TwoThreadScan's: the caller asks
// MayAddInTwoThreads() before each scan, for as many domains as the text
// scanned holds bytes; each thread writes only its half and, while it
// sifts, the sieve and shard of the result with its number; the helper is
// declared last, so that a failure waits for its job first.
class TwoThreadAddresses {
 public:
  // REQUIRES: `helper` is not null. `grouping` as for DomainBatch.
  TwoThreadAddresses(const DomainExclusion& exclusion, StringListImpl& result,
                     const DomainGrouping* grouping,
                     std::unique_ptr<HelperThread> helper);
  TwoThreadAddresses(const TwoThreadAddresses&) = delete;
  TwoThreadAddresses& operator=(const TwoThreadAddresses&) = delete;

  // Adds the domains of the addresses in lines [first, last) of `lines`.
  void ScanLines(const StringListImpl& lines, std::size_t first,
                 std::size_t last);

  // Adds those of [begin, end) of a stream, which goes on from the text
  // scanned before; a line may go on past `end`. Its domains may come from
  // up to AddressStream::kMaxKept bytes of that line before `begin` too.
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
          found(grouping) {
      stream.SendTo(found);
    }
    // Not moved: the stream sends to `found`.
    Half(const Half&) = delete;
    Half& operator=(const Half&) = delete;

    DomainSieve sieve;  // of the shard with the same number
    FoundDomains found;
    AddressStream stream;
  };

  static void FindInLines(Half& half, const StringListImpl& lines,
                          std::size_t first, std::size_t last);
  // Sifts what `earlier` and then `later` found, each thread one shard.
  void Sift(const Half& earlier, const Half& later);

  StringListImpl& result_;
  const ShardAdds shard_adds_;
  Half halves_[2];
  int first_ = 0;  // the half whose stream goes on with the unfinished line
  const std::unique_ptr<HelperThread> helper_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TWO_THREAD_ADDRESSES_H_
