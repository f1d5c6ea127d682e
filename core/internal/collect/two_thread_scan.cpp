#include "core/internal/collect/two_thread_scan.h"

#include <bit>
#include <utility>

namespace core::internal {

const char* NextLineStart(const char* from, const char* end) {
  for (const char* at = from; at < end; ++at) {
    if (*at == '\n' || *at == '\r') return at + 1;
  }
  return end;
}

bool MayAddInTwoThreads(StringListImpl& result, std::size_t most) {
  return result.order() == StringListImpl::Order::kSorted &&
         result.capacity() - result.Count() >= most && result.ReserveFor(most);
}

void ShardedCandidates::Clear(std::size_t text_size) {
  const std::size_t room = text_size + kMaxDomainLength;
  if (room > capacity_) {
    // Rounded up, so that halves a few bytes larger than the last ones do
    // not each take fresh pages.
    capacity_ = std::bit_ceil(room);
    bytes_ = std::make_unique_for_overwrite<char[]>(capacity_);
  }
  used_ = 0;
  for (std::vector<Candidate>& shard : shards_) shard.clear();
}

TwoThreadScan::TwoThreadScan(const DomainExclusion& exclusion,
                             StringListImpl& result,
                             const DomainGrouping* grouping,
                             std::unique_ptr<HelperThread> helper)
    : result_(result),
      shard_adds_(result),
      halves_{Half(exclusion, result, grouping),
              Half(exclusion, result, grouping)},
      helper_(std::move(helper)) {}

bool TwoThreadScan::Scan(const char* begin, const char* end) {
  Half& first = halves_[0];
  Half& second = halves_[1];
  const char* middle = NextLineStart(begin + (end - begin) / 2, end);
  first.candidates.Clear(static_cast<std::size_t>(middle - begin));
  second.candidates.Clear(static_cast<std::size_t>(end - middle));
  const bool split = middle < end;
  if (split) {
    second.scanner.GoOnFrom(nullptr);  // a line starts at `middle`
    helper_->Run([&second, middle, end] {
      second.goes_on = second.scanner.Scan(middle, end);
    });
  }
  first.goes_on = first.scanner.Scan(begin, middle);
  if (split) helper_->Wait();
  if (!first.goes_on) {
    second.candidates.Clear(0);  // the text ended before the second half
  } else if (split) {
    first.scanner.GoOnFrom(second.scanner.domain_start());
  }
  Sift();
  return first.goes_on && (!split || second.goes_on);
}

void TwoThreadScan::Finish(const char* text_end) {
  halves_[0].candidates.Clear(0);
  halves_[1].candidates.Clear(0);
  halves_[0].scanner.Finish(text_end);
  Sift();
}

void TwoThreadScan::SiftShard(int shard) {
  for (const Half& half : halves_) {
    halves_[shard].sieve.Sift(half.candidates.Of(shard));
  }
}

void TwoThreadScan::Sift() {
  helper_->Run([this] { SiftShard(1); });
  SiftShard(0);
  helper_->Wait();
}

}  // namespace core::internal
