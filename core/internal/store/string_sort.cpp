#include "core/internal/store/string_sort.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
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

// Parts for threads to sort, handed out largest first as threads come
// free. The thread that takes a part larger than a thread's share splits it
// by its next byte and hands its buckets out in turn, so that no thread is
// left with much more than its share while the others wait.
class Tasks {
 public:
  // `first_split`: where the buckets of the first byte begin.
  Tasks(Part whole, const Bounds& first_split, std::size_t members)
      : whole_(whole), share_(whole.entries.size() / members) {
    Add(first_split, 0, 1);
  }

  // Takes and sorts parts until none is left; any number of threads may
  // call it at once.
  void SortSome() {
    while (const std::optional<Taken> taken = Take()) {
      const Task& task = taken->task;
      const Part part = whole_.Slice(task.begin, task.end);
      if (!taken->split) {
        SortPart(part, task.depth);
        continue;
      }
      const Bounds bounds = SplitAtByte(part, task.depth);
      {
        const std::lock_guard lock(mutex_);
        Add(bounds, task.begin, task.depth + 1);
        --splitting_;
      }
      changed_.notify_all();
    }
  }

 private:
  // Room for the buckets of the first byte and of a few splits more.
  static constexpr std::size_t kMost = 4 * kBuckets;

  struct Taken {
    Task task;
    bool split;  // to be split and handed out, not sorted whole
  };

  static bool BySize(const Task& a, const Task& b) {
    return a.size() < b.size();
  }

  // The largest part left; nullopt once none is left and no split will
  // hand out more.
  std::optional<Taken> Take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return count_ > 0 || splitting_ == 0; });
    if (count_ == 0) return std::nullopt;
    std::pop_heap(heap_.begin(), heap_.begin() + count_, BySize);
    const Task task = heap_[--count_];
    // Each split under way may hand out a part per bucket.
    const bool split = task.size() > share_ && task.depth < kMaxSplitDepth &&
                       count_ + (splitting_ + 1) * kBuckets <= kMost;
    if (split) ++splitting_;
    return Taken{task, split};
  }

  // Adds the buckets, at `offset` in the whole, of a part split at byte
  // `depth - 1`; bucket 0 holds entries that end there, all equal.
  void Add(const Bounds& bounds, std::size_t offset, std::size_t depth) {
    for (std::size_t b = 1; b < kBuckets; ++b) {
      if (bounds[b + 1] - bounds[b] > 1) {
        heap_[count_++] = {offset + bounds[b], offset + bounds[b + 1], depth};
        std::push_heap(heap_.begin(), heap_.begin() + count_, BySize);
      }
    }
  }

  const Part whole_;
  const std::size_t share_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<Task, kMost> heap_;  // the largest part on top
  std::size_t count_ = 0;
  std::size_t splitting_ = 0;  // parts being split, their buckets to come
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
