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

void TwoThreadAddresses::FindInLines(Half& half, const StringListImpl& lines,
                                     std::size_t first, std::size_t last) {
  half.found.Clear();
  for (std::size_t i = first; i < last; ++i) {
    const std::string_view line = lines[i];
    half.stream.ScanLine(line.data(), line.data() + line.size());
  }
  half.found.FileByShard();
}

void TwoThreadAddresses::ScanLines(const StringListImpl& lines,
                                   std::size_t first, std::size_t last) {
  const std::size_t middle = first + (last - first) / 2;
  Half* const second = &halves_[1];
  helper_->Run([second, &lines, middle, last] {
    FindInLines(*second, lines, middle, last);
  });
  FindInLines(halves_[0], lines, first, middle);
  helper_->Wait();
  Sift(halves_[0], halves_[1]);
}

void TwoThreadAddresses::ScanText(const char* begin, const char* end) {
  Half& first = halves_[first_];
  Half& second = halves_[1 - first_];
  const char* const middle = NextLineStart(begin + (end - begin) / 2, end);
  first.found.Clear();
  second.found.Clear();
  if (middle < end) {
    // A line starts at `middle`: the other stream, which ended its last
    // text at a line end, reads on from there.
    helper_->Run([&second, middle, end] {
      second.stream.Scan(middle, end);
      second.found.FileByShard();
    });
  }
  first.stream.Scan(begin, middle);
  first.found.FileByShard();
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
  first.found.FileByShard();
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

}  // namespace core::internal
