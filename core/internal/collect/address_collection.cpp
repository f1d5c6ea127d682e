#include "core/internal/collect/address_collection.h"

#include <algorithm>
#include <bit>

#include "core/internal/base/byte_scan.h"

namespace core::internal {
namespace {

// One past the last line end in [begin, end); `begin` when none.
const char* AfterLastLineEnd(const char* begin, const char* end) {
  for (const char* at = end; at > begin; --at) {
    if (at[-1] == '\n' || at[-1] == '\r' || at[-1] == '\0') return at;
  }
  return begin;
}

}  // namespace

void FoundDomains::Clear() {
  block_ = 0;
  next_ = nullptr;
  room_ = 0;
  in_order_.clear();
  for (std::vector<Candidate>& shard : shards_) shard.clear();
}

void FoundDomains::MakeRoom() {
  // A domain is far smaller than a block.
  if (block_ == blocks_.size()) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
  }
  next_ = blocks_[block_++].get();
  room_ = kBlock;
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

void AddressStream::FindInLines(const char* begin, const char* end) {
  // Each block of text is looked at once, for its line ends and "@"s
  // together: a line without an address costs nothing more.
  const auto found = [this](std::string_view domain) { found_->Offer(domain); };
  const char* line = begin;
  for (const char* block = begin; block < end; block += kLineBlock) {
    const LineBytes bytes = LineBytesOf(
        block, std::min(kLineBlock, static_cast<std::size_t>(end - block)));
    for (std::uint64_t marks = bytes.ends | bytes.ats; marks != 0;
         marks &= marks - 1) {
      const int bit = std::countr_zero(marks);
      const char* const mark = block + bit;
      if ((bytes.ats >> bit & 1) != 0) {
        finder_.FindAt(line, mark, end, found, false);
      } else {
        finder_.EndLine();
        line = mark + 1;
      }
    }
  }
}

void AddressStream::Scan(const char* begin, const char* end) {
  const char* from = begin;
  if (!kept_.empty()) {
    // A line end separates addresses too.
    const char* const separator = std::find_if(from, end, SeparatesAddresses);
    if (separator == end) {
      KeepFrom(from, end);
      return;
    }
    kept_.append(from, separator);
    FindInKept();
    from = separator;
  }
  const char* const open = AfterLastLineEnd(from, end);
  FindInLines(from, open);
  // The unfinished line: what its last separator ends is read now.
  const char* kept = end;
  while (kept > open && !SeparatesAddresses(kept[-1])) --kept;
  FindIn(open, open, kept, kept, false);
  KeepFrom(kept, end);
}

void AddressStream::Finish() {
  FindInKept();
  finder_.EndLine();
}

}  // namespace core::internal
