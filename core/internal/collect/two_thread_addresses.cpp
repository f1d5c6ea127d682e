#include "core/internal/collect/two_thread_addresses.h"

#include <string_view>
#include <utility>

#include "core/internal/collect/two_thread_scan.h"

namespace core::internal {

TwoThreadAddresses::TwoThreadAddresses(const DomainExclusion& exclusion,
                                       StringListImpl& result,
                                       const DomainGrouping* grouping,
                                       std::unique_ptr<HelperThread> helper)
    : result_(result),
      shard_adds_(result),
      halves_{{exclusion, result, grouping}, {exclusion, result, grouping}},
      helper_(std::move(helper)) {}

void TwoThreadAddresses::ScanText(const char* begin, const char* end) {
  Half& first = halves_[first_];
  Half& second = halves_[1 - first_];
  const char* const middle = NextLineStart(begin + (end - begin) / 2, end);
  first.found.Clear();
  second.found.Clear();
  if (middle < end) {
    // A line starts at `middle`: the other stream, which ended its last
    // text at a line end, reads on from there.
    helper_->Run([&second, middle, end] { second.stream.Scan(middle, end); });
  }
  first.stream.Scan(begin, middle);
  if (middle < end) {
    helper_->Wait();
    first_ = 1 - first_;
  }
  Sift(first, second);
}

void TwoThreadAddresses::FinishText() {
  Half& first = halves_[first_];
  Half& second = halves_[1 - first_];
  first.found.Clear();
  second.found.Clear();
  first.stream.Finish();
  Sift(first, second);
}

void TwoThreadAddresses::Sift(const Half& earlier, const Half& later) {
  const auto sift_shard = [this, &earlier, &later](int shard) {
    DomainSieve& sieve = halves_[shard].sieve;
    sieve.Sift(earlier.found.Of(shard));
    sieve.Sift(later.found.Of(shard));
  };
  helper_->Run([sift_shard] { sift_shard(1); });
  sift_shard(0);
  helper_->Wait();
}

AddressPieces::AddressPieces(const DomainExclusion& exclusion,
                             const DomainGrouping* grouping,
                             StringListImpl& result, std::size_t piece_size,
                             bool two_threads_pay,
                             const HelperStarter& start_helper)
    : result_(result),
      found_(grouping, FoundDomains::Filing::kInOrder),
      sieve_(exclusion, result, DomainSieve::Adding::kAppend) {
  stream_.SendTo(found_);
  if (!two_threads_pay || !MayAddInTwoThreads(result, MostFrom(piece_size))) {
    return;
  }
  if (auto helper = StartHelperOrNull(start_helper)) {
    two_.emplace(exclusion, result, grouping, std::move(helper));
  }
}

void AddressPieces::Scan(const char* begin, const char* end) {
  if (TwoThreadsFor(static_cast<std::size_t>(end - begin))) {
    two_->ScanText(begin, end);
    two_->ListAdded();  // counts them for the next MayAddInTwoThreads()
    return;
  }
  found_.Clear();
  stream_.Scan(begin, end);
  sieve_.Sift(found_.InOrder());
}

void AddressPieces::Finish() {
  if (TwoThreadsFor(0)) {
    two_->FinishText();
    return;
  }
  found_.Clear();
  stream_.Finish();
  sieve_.Sift(found_.InOrder());
}

bool AddressPieces::TwoThreadsFor(std::size_t size) {
  if (two_ && !MayAddInTwoThreads(result_, MostFrom(size))) {
    stream_ = two_->TakeStream();
    stream_.SendTo(found_);
    two_.reset();
  }
  return two_.has_value();
}

}  // namespace core::internal
