#include "core/internal/store/string_sort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "core/internal/base/helper_thread.h"
#include "core/internal/base/prefetch.h"

namespace core::internal {
namespace {

// Below this, a comparison sort is faster than another split.
constexpr std::size_t kSmallPart = 64;
// Splits go at most this many bytes deep, so that entries with long shared
// prefixes do not recurse deeply; a comparison sort finishes them.
constexpr std::size_t kMaxSplitDepth = 8;
// From this size on, more threads pay for their start.
constexpr std::size_t kThreadsFrom = std::size_t{1} << 16;
// As many threads as a collection runs on, one per shard of the list.
constexpr int kMostThreads = 8;
constexpr std::size_t kPrefetchAhead = 16;

using Entries = std::span<std::string_view>;

// The bucket of `entry` when split at byte `depth`: 0 for an entry that
// ends before it, which sorts first, else 1 + the byte.
constexpr std::size_t kBuckets = kFirstByteBuckets;
std::size_t BucketOf(std::string_view entry, std::size_t depth) {
  return entry.size() > depth ? 1 + static_cast<unsigned char>(entry[depth])
                              : 0;
}

// Where each bucket begins in a part split at one byte; bucket b spans
// [bounds[b], bounds[b + 1]).
using Bounds = std::array<std::size_t, kBuckets + 1>;

// A part to sort, with room for the bucket of each entry, so that placing
// an entry need not read its bytes a second time.
struct Part {
  Entries entries;
  std::uint16_t* buckets;

  Part Slice(std::size_t begin, std::size_t end) const {
    return {entries.subspan(begin, end - begin), buckets + begin};
  }
};

// Rearranges the entries of `part`, which share their first `depth` bytes,
// into buckets by byte `depth`, in place.
Bounds SplitAtByte(Part part, std::size_t depth) {
  const Entries entries = part.entries;
  std::array<std::size_t, kBuckets> count{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i + kPrefetchAhead < entries.size()) {
      Prefetch(entries[i + kPrefetchAhead].data() + depth);
    }
    part.buckets[i] = static_cast<std::uint16_t>(BucketOf(entries[i], depth));
    ++count[part.buckets[i]];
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
      std::string_view entry = entries[next[b]];
      std::uint16_t home = part.buckets[next[b]];
      while (home != b) {
        const std::size_t to = next[home]++;
        std::swap(entry, entries[to]);
        std::swap(home, part.buckets[to]);
      }
      entries[next[b]++] = entry;
    }
  }
  return bounds;
}

void SortByComparison(Entries entries, std::size_t depth) {
  std::sort(entries.begin(), entries.end(),
            [depth](std::string_view a, std::string_view b) {
              return a.substr(depth) < b.substr(depth);
            });
}

// Sorts `part`, whose entries share their first `depth` bytes.
void SortPart(Part part, std::size_t depth) {
  if (part.entries.size() < kSmallPart || depth >= kMaxSplitDepth) {
    SortByComparison(part.entries, depth);
    return;
  }
  const Bounds bounds = SplitAtByte(part, depth);
  // Bucket 0 holds entries that end here, all equal.
  for (std::size_t b = 1; b < kBuckets; ++b) {
    SortPart(part.Slice(bounds[b], bounds[b + 1]), depth + 1);
  }
}

// A part that one thread sorts whole, sharing its first `depth` bytes.
struct Task {
  std::size_t begin;
  std::size_t end;
  std::size_t depth;

  std::size_t size() const { return end - begin; }
};

// Parts for `members` threads to sort, each small enough that no thread is
// left with much more than its share: the buckets of the first byte, the
// largest split further on this thread, largest first.
class Tasks {
 public:
  // Room for the buckets of the first byte and of a few splits more.
  static constexpr std::size_t kMost = 4 * kBuckets;

  // `first_split`: where the buckets of the first byte begin.
  Tasks(Part whole, const Bounds& first_split, std::size_t members)
      : whole_(whole) {
    const std::size_t share = whole.entries.size() / members;
    Add(first_split, 0, 1);
    while (count_ > 0) {
      Task* const largest =
          std::max_element(tasks_.data(), tasks_.data() + count_, BySize);
      const Task task = *largest;
      if (task.size() <= share || task.depth >= kMaxSplitDepth ||
          count_ + kBuckets > kMost) {
        break;
      }
      *largest = tasks_[--count_];
      Add(SplitAtByte(whole.Slice(task.begin, task.end), task.depth),
          task.begin, task.depth + 1);
    }
    std::sort(tasks_.begin(), tasks_.begin() + count_,
              [](const Task& a, const Task& b) { return BySize(b, a); });
  }

  // Sorts tasks, the largest first, until none is left; any number of
  // threads may call it at once.
  void SortSome() {
    for (std::size_t i = next_++; i < count_; i = next_++) {
      const Task& task = tasks_[i];
      SortPart(whole_.Slice(task.begin, task.end), task.depth);
    }
  }

 private:
  static bool BySize(const Task& a, const Task& b) {
    return a.size() < b.size();
  }

  // Adds the buckets, at `offset` in the whole, of a part split at byte
  // `depth - 1`; bucket 0 holds entries that end there, all equal.
  void Add(const Bounds& bounds, std::size_t offset, std::size_t depth) {
    for (std::size_t b = 1; b < kBuckets; ++b) {
      if (bounds[b + 1] - bounds[b] > 1) {
        tasks_[count_++] = {offset + bounds[b], offset + bounds[b + 1], depth};
      }
    }
  }

  const Part whole_;
  std::array<Task, kMost> tasks_;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_ = 0;
};

// The parallel sort of a part that is split at its first byte already.
void SortSplitInParallel(Part whole, const Bounds& first_split) {
  HelperTeam team(ThreadsToUse(kMostThreads) - 1);
  Tasks tasks(whole, first_split, static_cast<std::size_t>(team.size()));
  team.RunAll([&](int) { tasks.SortSome(); });
}

// The room for each entry's bucket that a large sort needs; null, and then
// a comparison sort does, where that is small or not to be had.
std::unique_ptr<std::uint16_t[]> BucketsFor(Entries entries) {
  if (entries.size() < kSmallPart) return nullptr;
  return std::unique_ptr<std::uint16_t[]>(new (std::nothrow)
                                              std::uint16_t[entries.size()]);
}

}  // namespace

void SortStrings(Entries entries) noexcept {
  const std::unique_ptr<std::uint16_t[]> buckets = BucketsFor(entries);
  if (!buckets) {
    SortByComparison(entries, 0);
    return;
  }
  const Part whole{entries, buckets.get()};
  if (entries.size() < kThreadsFrom) {
    SortPart(whole, 0);
    return;
  }
  SortSplitInParallel(whole, SplitAtByte(whole, 0));
}

void SortGroupedStrings(Entries entries,
                        const FirstByteCounts& counts) noexcept {
  if (entries.size() < kThreadsFrom) {
    SortStrings(entries);
    return;
  }
  const std::unique_ptr<std::uint16_t[]> buckets = BucketsFor(entries);
  if (!buckets) {
    SortByComparison(entries, 0);
    return;
  }
  Bounds first_split{};
  for (std::size_t b = 0; b < kBuckets; ++b) {
    first_split[b + 1] = first_split[b] + counts[b];
  }
  SortSplitInParallel({entries, buckets.get()}, first_split);
}

}  // namespace core::internal
