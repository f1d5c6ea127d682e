#include "core/internal/collect/address_collection.h"

#include <algorithm>
#include <bit>

#include "core/internal/base/byte_scan.h"

namespace core::internal {
namespace {

constexpr std::size_t kLinesPerReport = std::size_t{1} << 16;

// The first CR, LF or NUL byte in [begin, end); `end` when none.
const char* LineEnd(const char* begin, const char* end) {
  for (const char* block = begin; block < end; block += kLineBlock) {
    const auto size =
        std::min(static_cast<std::size_t>(end - block), kLineBlock);
    const std::uint64_t ends = LineBytesOf(block, size).ends;
    if (ends != 0) return block + std::countr_zero(ends);
  }
  return end;
}

}  // namespace

void CollectAddressesFromLines(
    const StringListImpl& lines, DomainBatch& batch,
    const std::function<void(std::size_t)>& visited) {
  AddressFinder finder;
  const auto offer = [&batch](std::string_view domain) { batch.Offer(domain); };
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    if (i % kLinesPerReport == 0) visited(i);
    const std::string_view line = lines[i];
    finder.Find(line.data(), line.data() + line.size(), offer);
    finder.EndLine();
  }
}

std::span<const Candidate> FoundDomains::Candidates() {
  candidates_.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < ends_.size(); ++i) {
    const std::string_view domain =
        std::string_view(bytes_).substr(start, ends_[i] - start);
    candidates_.push_back({domain, StringListImpl::HashOf(domain)});
    start = ends_[i];
  }
  return candidates_;
}

void AddressStream::FindIn(const char* begin, const char* end, bool open_before,
                           bool open_after) {
  finder_.Find(
      begin, end, [this](std::string_view domain) { found_->Offer(domain); },
      open_before, open_after);
}

void AddressStream::KeepFrom(const char* begin, const char* end) {
  kept_.append(begin, end);
  if (kept_.size() <= kMaxKept) return;
  // A run this long is no address list; what may still start an address
  // near its end is kept.
  const std::size_t cut = kept_.size() - kMaxKept / 64;
  FindIn(kept_.data(), kept_.data() + cut, kept_cut_, true);
  kept_.erase(0, cut);
  kept_cut_ = true;
}

bool AddressStream::Scan(const char* begin, const char* end) {
  for (const char* from = begin; from < end;) {
    const char* line_end = LineEnd(from, end);
    if (!kept_.empty()) {
      const char* separator = std::find_if(from, line_end, SeparatesAddresses);
      if (separator == end) {
        KeepFrom(from, end);
        return true;
      }
      kept_.append(from, separator);
      FindIn(kept_.data(), kept_.data() + kept_.size(), kept_cut_, false);
      kept_.clear();
      kept_cut_ = false;
      from = separator;
    }
    if (line_end == end) {
      const char* kept = end;
      while (kept > from && !SeparatesAddresses(kept[-1])) --kept;
      FindIn(from, kept, false, false);
      KeepFrom(kept, end);
      return true;
    }
    FindIn(from, line_end, false, false);
    finder_.EndLine();
    if (*line_end == '\0') return false;
    from = line_end + 1;
  }
  return true;
}

void AddressStream::Finish() {
  FindIn(kept_.data(), kept_.data() + kept_.size(), kept_cut_, false);
  kept_.clear();
  kept_cut_ = false;
  finder_.EndLine();
}

}  // namespace core::internal
