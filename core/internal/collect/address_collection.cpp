#include "core/internal/collect/address_collection.h"

#include <algorithm>
#include <bit>

#include "core/internal/base/byte_scan.h"

namespace core::internal {
namespace {

// The CR, LF and NUL bytes of [begin, end), in order: each block of text is
// looked at once, however many lines it holds.
class LineEnds {
 public:
  LineEnds(const char* begin, const char* end) : end_(end) { Load(begin); }

  // The first at or after `from`; `end` when none.
  const char* From(const char* from) {
    for (;;) {
      if (from >= block_ + kLineBlock) {
        if (from >= end_) return end_;
        Load(from);
      }
      const auto skip = static_cast<unsigned>(from - block_);
      ends_ &= ~std::uint64_t{0} << skip;
      if (ends_ != 0) return block_ + std::countr_zero(ends_);
      if (block_ + kLineBlock >= end_) return end_;
      from = block_ + kLineBlock;
    }
  }

 private:
  void Load(const char* block) {
    block_ = block;
    const auto size =
        std::min(static_cast<std::size_t>(end_ - block), kLineBlock);
    ends_ = size == 0 ? 0 : LineBytesOf(block, size).ends;
  }

  const char* end_;
  const char* block_ = nullptr;
  std::uint64_t ends_ = 0;
};

}  // namespace

template <typename Each>
void FoundDomains::ForEachCandidate(Each each) const {
  std::size_t start = 0;
  for (const std::size_t end : ends_) {
    const std::string_view domain =
        std::string_view(bytes_).substr(start, end - start);
    each(Candidate{domain, StringListImpl::HashOf(domain)});
    start = end;
  }
}

std::span<const Candidate> FoundDomains::Candidates() {
  candidates_.clear();
  ForEachCandidate(
      [this](const Candidate& candidate) { candidates_.push_back(candidate); });
  return candidates_;
}

void FoundDomains::FileByShard() {
  for (std::vector<Candidate>& shard : shards_) shard.clear();
  ForEachCandidate([this](const Candidate& candidate) {
    shards_[StringListImpl::ShardOf(candidate.hash)].push_back(candidate);
  });
}

void AddressStream::FindIn(const char* begin, const char* from, const char* to,
                           const char* end, bool open_after) {
  finder_.FindBetween(
      begin, from, to, end,
      [this](std::string_view domain) { found_->Offer(domain); }, open_after);
}

void AddressStream::FindInKept() {
  const char* const end = kept_.data() + kept_.size();
  FindIn(kept_.data(), kept_.data() + kept_read_, end, end, false);
  kept_.clear();
  kept_read_ = 0;
}

void AddressStream::KeepFrom(const char* begin, const char* end) {
  kept_.append(begin, end);
  if (kept_.size() <= kMaxKept) return;
  // A run this long is no address list. Its "@"s up to near its end are
  // read now, each address reaching on into the rest as it would whole;
  // kept are the rest and the local parts its "@"s may reach back to.
  const std::size_t cut = kept_.size() - kMaxKept / 64;
  FindIn(kept_.data(), kept_.data() + kept_read_, kept_.data() + cut,
         kept_.data() + kept_.size(), true);
  kept_.erase(0, cut - kLocalSearch);
  kept_read_ = kLocalSearch;
}

void AddressStream::Scan(const char* begin, const char* end) {
  LineEnds line_ends(begin, end);
  for (const char* from = begin; from < end;) {
    const char* line_end = line_ends.From(from);
    if (!kept_.empty()) {
      const char* separator = std::find_if(from, line_end, SeparatesAddresses);
      if (separator == end) {
        KeepFrom(from, end);
        return;
      }
      kept_.append(from, separator);
      FindInKept();
      from = separator;
    }
    if (line_end == end) {
      const char* kept = end;
      while (kept > from && !SeparatesAddresses(kept[-1])) --kept;
      FindIn(from, from, kept, kept, false);
      KeepFrom(kept, end);
      return;
    }
    FindIn(from, from, line_end, line_end, false);
    finder_.EndLine();
    from = line_end + 1;
  }
}

void AddressStream::Finish() {
  FindInKept();
  finder_.EndLine();
}

}  // namespace core::internal
