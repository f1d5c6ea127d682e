#include "core/internal/collect/parallel_addresses.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace core::internal {

ParallelAddresses::ParallelAddresses(const DomainExclusion& exclusion,
                                     StringListImpl& result,
                                     const DomainGrouping* grouping,
                                     std::unique_ptr<HelperTeam> team)
    : shard_adds_(result), team_(std::move(team)) {
  const auto count = static_cast<std::size_t>(team_->size());
  streams_.reserve(count);
  sieves_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    streams_.push_back(std::make_unique<Stream>(grouping));
    sieves_.push_back(std::make_unique<Sieve>(exclusion, result));
  }
}

void ParallelAddresses::ScanText(const char* begin, const char* end) {
  const int count = team_->size();
  const LineParts parts(begin, end, count);
  team_->RunAll([&](int member) {
    Stream& part = *streams_[member];
    part.found.Clear();
    // Each later part starts a line: its stream, which ended its last text
    // at a line end, reads on from there.
    if (!parts.Empty(member)) {
      part.stream.Scan(parts.Begin(member), parts.End(member));
    }
  });
  Sift();
  // The stream of the last part that was read goes on with its line.
  int last = count - 1;
  while (last > 0 && parts.Empty(last)) --last;
  std::rotate(streams_.begin(), streams_.begin() + last,
              streams_.begin() + last + 1);
}

void ParallelAddresses::FinishText() {
  for (const std::unique_ptr<Stream>& part : streams_) part->found.Clear();
  streams_[0]->stream.Finish();
  Sift();
  shard_adds_.ListOn(*team_);
}

void ParallelAddresses::Sift() {
  const int count = team_->size();
  team_->RunAll([this, count](int member) {
    DomainSieve& sieve = sieves_[member]->sieve;
    StringListImpl::ForShardsOf(member, count, [&](int shard) {
      for (const std::unique_ptr<Stream>& part : streams_) {
        sieve.Sift(part->found.Of(shard));
      }
    });
  });
}

AddressPieces::AddressPieces(const DomainExclusion& exclusion,
                             const DomainGrouping* grouping,
                             StringListImpl& result, std::size_t piece_size,
                             bool parallel_pays, const ParallelRule& rule)
    : result_(result),
      found_(grouping, FoundDomains::Filing::kInOrder),
      sieve_(exclusion, result, DomainSieve::Adding::kAppend) {
  stream_.SendTo(found_);
  if (!parallel_pays || !MayAddInParallel(result, MostFrom(piece_size))) {
    return;
  }
  if (auto team = StartTeamOrNull(rule)) {
    parallel_.emplace(exclusion, result, grouping, std::move(team));
  }
}

void AddressPieces::Scan(const char* begin, const char* end) {
  if (ParallelFor(static_cast<std::size_t>(end - begin))) {
    parallel_->ScanText(begin, end);
    return;
  }
  found_.Clear();
  stream_.Scan(begin, end);
  sieve_.Sift(found_.InOrder());
}

void AddressPieces::Finish() {
  if (ParallelFor(0)) {
    parallel_->FinishText();
    return;
  }
  found_.Clear();
  stream_.Finish();
  sieve_.Sift(found_.InOrder());
}

bool AddressPieces::ParallelFor(std::size_t size) {
  if (parallel_ && !MayAddInParallel(result_, MostFrom(size))) {
    stream_ = parallel_->TakeStream();
    stream_.SendTo(found_);
    parallel_.reset();
  }
  return parallel_.has_value();
}

}  // namespace core::internal
