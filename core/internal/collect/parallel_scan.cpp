#include "core/internal/collect/parallel_scan.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace core::internal {

const char* NextLineStart(const char* from, const char* end) {
  for (const char* at = from; at < end; ++at) {
    if (*at == '\n' || *at == '\r') return at + 1;
  }
  return end;
}

bool MayAddInParallel(StringListImpl& result, std::size_t most) {
  if (result.order() != StringListImpl::Order::kSorted) return false;
  const std::size_t unlisted = result.Unlisted();
  return result.capacity() - result.Count() - unlisted >= most &&
         result.ReserveFor(unlisted + most);
}

void ShardedCandidates::Clear(std::size_t text_size) {
  const std::size_t room = text_size + kMaxDomainLength;
  if (room > capacity_) {
    // Rounded up, so that parts a few bytes larger than the last ones do
    // not each take fresh pages.
    capacity_ = std::bit_ceil(room);
    bytes_ = std::make_unique_for_overwrite<char[]>(capacity_);
  }
  used_ = 0;
  for (std::vector<Candidate>& shard : shards_) shard.clear();
}

std::unique_ptr<HelperTeam> StartTeamOrNull(const ParallelRule& rule) {
  if (rule.threads < 2) return nullptr;
  auto team = std::make_unique<HelperTeam>(rule.threads - 1, rule.start_helper);
  if (team->size() < 2) return nullptr;
  return team;
}

LineParts::LineParts(const char* begin, const char* end, int count)
    : begin_(begin) {
  const auto size = static_cast<std::size_t>(end - begin);
  const char* cut = begin;
  for (int part = 1; part < count; ++part) {
    const char* near = begin + size / static_cast<std::size_t>(count) *
                                   static_cast<std::size_t>(part);
    cut = NextLineStart(std::max(cut, near), end);
    ends_[part - 1] = cut;
  }
  ends_[count - 1] = end;
}

ParallelScan::ParallelScan(const DomainExclusion& exclusion,
                           StringListImpl& result,
                           const DomainGrouping* grouping,
                           std::unique_ptr<HelperTeam> team)
    : shard_adds_(result), team_(std::move(team)) {
  parts_.reserve(static_cast<std::size_t>(team_->size()));
  for (int i = 0; i < team_->size(); ++i) {
    parts_.push_back(std::make_unique<Part>(exclusion, result, grouping));
  }
}

bool ParallelScan::Scan(const char* begin, const char* end) {
  const int count = team_->size();
  const LineParts parts(begin, end, count);
  team_->RunAll([&](int member) {
    Part& part = *parts_[member];
    part.candidates.Clear(
        static_cast<std::size_t>(parts.End(member) - parts.Begin(member)));
    part.goes_on = true;
    if (parts.Empty(member)) return;
    if (member > 0) part.scanner.GoOnFrom(nullptr);  // a line starts here
    part.goes_on = part.scanner.Scan(parts.Begin(member), parts.End(member));
  });
  // A NUL byte ends the text: what the later parts found is not in it.
  int last = 0;  // the part that ended in the unfinished line
  for (int member = 0; member < count; ++member) {
    if (!parts.Empty(member)) last = member;
    if (!parts_[member]->goes_on) {
      for (int later = member + 1; later < count; ++later) {
        parts_[later]->candidates.Clear(0);
      }
      Sift();
      return false;
    }
  }
  if (last > 0) {
    parts_[0]->scanner.GoOnFrom(parts_[last]->scanner.domain_start());
  }
  Sift();
  return true;
}

void ParallelScan::Finish(const char* text_end) {
  for (const std::unique_ptr<Part>& part : parts_) part->candidates.Clear(0);
  parts_[0]->scanner.Finish(text_end);
  Sift();
  shard_adds_.ListOn(*team_);
}

void ParallelScan::Sift() {
  const int count = team_->size();
  team_->RunAll([this, count](int member) {
    StringListImpl::ForShardsOf(member, count, [&](int shard) {
      for (const std::unique_ptr<Part>& part : parts_) {
        parts_[member]->sieve.Sift(part->candidates.Of(shard));
      }
    });
  });
}

}  // namespace core::internal
