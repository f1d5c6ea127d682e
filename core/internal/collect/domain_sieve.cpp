#include "core/internal/collect/domain_sieve.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

namespace core::internal {

namespace {

// A mark of its own for each sieve; 0 stands for none.
std::uint32_t NextRun() {
  static std::atomic<std::uint32_t> last{0};
  std::uint32_t run = ++last;
  while (run == 0) run = ++last;
  return run;
}

}  // namespace

DomainSieve::DomainSieve(const DomainExclusion& exclusion,
                         StringListImpl& result, Adding adding)
    : exclusion_(exclusion),
      run_(NextRun()),
      result_(result),
      adding_(adding) {}

bool DomainSieve::Excluded(const Candidate& candidate) {
  if (!exclusion_.Excludes(candidate.domain)) return false;
  const std::string& kept = judged_bytes_.emplace_back(candidate.domain);
  judged_excluded_.insert({kept, candidate.hash});
  return true;
}

void DomainSieve::Sift(std::span<const Candidate> candidates) {
  // A candidate's index slot is fetched kAhead candidates before its test,
  // and the entry it leads to kHalfway before.
  constexpr std::size_t kAhead = 32;
  constexpr std::size_t kHalfway = kAhead / 2;
  const std::size_t size = candidates.size();
  for (std::size_t i = 0; i < std::min(kAhead, size); ++i) {
    result_.PrefetchSlot(candidates[i].hash);
  }
  // located[i % kHalfway]: what Locate() gave for candidate i.
  std::array<StringListImpl::Located, kHalfway> located{};
  for (std::size_t i = 0; i < std::min(kHalfway, size); ++i) {
    located[i] = result_.Locate(candidates[i].hash);
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (i + kAhead < size) result_.PrefetchSlot(candidates[i + kAhead].hash);
    const StringListImpl::Located here = located[i % kHalfway];
    if (i + kHalfway < size) {
      located[i % kHalfway] = result_.Locate(candidates[i + kHalfway].hash);
    }
    const Candidate& candidate = candidates[i];
    // Every test only reads, and each one skips the domain, so asking the
    // cheap ones first gives the result of the order a user would think of.
    if (!judged_excluded_.empty() && judged_excluded_.contains(candidate)) {
      continue;
    }
    if (const std::optional<std::string_view> held =
            result_.FindCopy(candidate.domain, candidate.hash, here)) {
      MetAgain(candidate, *held);
      continue;
    }
    if (Excluded(candidate)) continue;
    if (adding_ == Adding::kAppend) {
      result_.Append(candidate.domain, candidate.hash, run_);
    } else {
      result_.AddToShard(candidate.domain, candidate.hash, run_);
    }
  }
}

void DomainSieve::MetAgain(const Candidate& candidate, std::string_view held) {
  if (EntryArena::JudgedBy(held) != run_) {
    if (Excluded(candidate)) return;
    EntryArena::SetJudgedBy(held, run_);
  }
  EntryArena::MetAgain(held);
}

}  // namespace core::internal
