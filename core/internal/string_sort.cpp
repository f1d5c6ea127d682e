#include "core/internal/string_sort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "core/internal/prefetch.h"

namespace core::internal {
namespace {

// Below this, a comparison sort is faster than another split.
constexpr std::size_t kSmallPart = 64;
// Splits go this many bytes deep; past that, shared prefixes are long and
// rare, and a comparison sort takes over without deep recursion.
constexpr std::size_t kMaxSplitDepth = 8;
// From this size on, a second thread pays for its start.
constexpr std::size_t kTwoThreadsFrom = std::size_t{1} << 16;
constexpr std::size_t kPrefetchAhead = 16;

using Entries = std::span<std::string_view>;

// The bucket of `entry` when split at byte `depth`: 0 for an entry that
// ends before it, which sorts first, else 1 + the byte.
constexpr std::size_t kBuckets = 257;
std::size_t BucketOf(std::string_view entry, std::size_t depth) {
  return entry.size() > depth ? 1 + static_cast<unsigned char>(entry[depth])
                              : 0;
}

// Where each bucket begins in a part split at one byte; bucket b spans
// [bounds[b], bounds[b + 1]).
using Bounds = std::array<std::size_t, kBuckets + 1>;

// Rearranges `part`, whose entries share their first `depth` bytes, into
// buckets by byte `depth`, in place.
Bounds SplitAtByte(Entries part, std::size_t depth) {
  std::array<std::size_t, kBuckets> count{};
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (i + kPrefetchAhead < part.size()) {
      Prefetch(part[i + kPrefetchAhead].data() + depth);
    }
    ++count[BucketOf(part[i], depth)];
  }
  Bounds bounds{};
  for (std::size_t b = 0; b < kBuckets; ++b) {
    bounds[b + 1] = bounds[b] + count[b];
  }
  // Each entry is swapped straight into the next free place of its bucket.
  std::array<std::size_t, kBuckets> next;
  std::copy_n(bounds.begin(), kBuckets, next.begin());
  for (std::size_t b = 0; b < kBuckets; ++b) {
    while (next[b] < bounds[b + 1]) {
      std::string_view entry = part[next[b]];
      for (std::size_t home = BucketOf(entry, depth); home != b;
           home = BucketOf(entry, depth)) {
        std::swap(entry, part[next[home]++]);
      }
      part[next[b]++] = entry;
    }
  }
  return bounds;
}

// Sorts `part`, whose entries share their first `depth` bytes.
void SortPart(Entries part, std::size_t depth) {
  if (part.size() < kSmallPart || depth >= kMaxSplitDepth) {
    std::sort(part.begin(), part.end(),
              [depth](std::string_view a, std::string_view b) {
                return a.substr(depth) < b.substr(depth);
              });
    return;
  }
  const Bounds bounds = SplitAtByte(part, depth);
  // Bucket 0 holds entries that end here, all equal.
  for (std::size_t b = 1; b < kBuckets; ++b) {
    SortPart(part.subspan(bounds[b], bounds[b + 1] - bounds[b]), depth + 1);
  }
}

// Sorts buckets [first, last) of `entries`, split at its first byte.
void SortBuckets(Entries entries, const Bounds& bounds, std::size_t first,
                 std::size_t last) {
  for (std::size_t b = std::max<std::size_t>(first, 1); b < last; ++b) {
    SortPart(entries.subspan(bounds[b], bounds[b + 1] - bounds[b]), 1);
  }
}

}  // namespace

void SortStrings(Entries entries) noexcept {
  if (entries.size() < kTwoThreadsFrom) {
    SortPart(entries, 0);
    return;
  }
  const Bounds bounds = SplitAtByte(entries, 0);
  // The buckets before `half` hold about half of the entries.
  std::size_t half = 1;
  while (half < kBuckets && bounds[half] < entries.size() / 2) ++half;
  std::optional<std::thread> other;
  try {
    other.emplace([&] { SortBuckets(entries, bounds, half, kBuckets); });
  } catch (const std::system_error&) {
    // No second thread: this one sorts it all.
    half = kBuckets;
  }
  SortBuckets(entries, bounds, 0, half);
  if (other) other->join();
}

}  // namespace core::internal
