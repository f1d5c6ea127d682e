#ifndef DOMAINSAMMLER_CORE_STRING_LIST_H_
#define DOMAINSAMMLER_CORE_STRING_LIST_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/byte_block.h"
#include "core/huge_page_allocator.h"

namespace core {

// An ordered list of byte strings, as shown by a list view. A kSorted list
// keeps its entries in ascending unsigned byte order (a shorter prefix
// first) and indexes them, so that Contains() needs no scan. Not thread-safe:
// even const reads may merge pending insertions.
class StringList {
 public:
  enum class Order { kAsAdded, kSorted };
  // The most rows a list view can show.
  static constexpr std::size_t kMaxEntries = INT_MAX;

  // `capacity` is the most entries the list takes, at most kMaxEntries.
  explicit StringList(Order order = Order::kAsAdded,
                      std::size_t capacity = kMaxEntries);
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;
  StringList(StringList&&) noexcept = default;
  StringList& operator=(StringList&&) noexcept = default;
  ~StringList() = default;

  // The number of entries.
  std::size_t Count() const { return entries_.size(); }

  // The entry at `index` (0-based); valid until the next change.
  std::string_view operator[](std::size_t index) const {
    if (merged_ != entries_.size()) MergePending();
    return entries_[index];
  }

  // Adds a copy of `entry`: at the end, or at its place in a kSorted list.
  // Throws Failure "Zeile kann nicht eingefügt werden" when Count() ==
  // capacity (or a kSorted entry has 4 GiB or more), and Failure "Zu wenig
  // Arbeitsspeicher" when memory runs out.
  void Add(std::string_view entry) { Add(entry, HashOf(entry)); }
  void Add(std::string_view entry, std::uint64_t hash);  // hash: HashOf(entry)

  // Removes every entry.
  void Clear();

  // Whether an entry equal byte for byte to `entry` is in the list; constant
  // time on a kSorted list, a scan on a kAsAdded one.
  bool Contains(std::string_view entry) const {
    return Contains(entry, HashOf(entry));
  }
  bool Contains(std::string_view entry,
                std::uint64_t hash) const;  // hash: HashOf(entry)

  // The hash that Add() and Contains() use to find `entry` in the index.
  static std::uint64_t HashOf(std::string_view entry);

  // Start fetching the memory that Contains(entry, hash) will read, so that
  // a caller can overlap lookups: first the index slot, then, once that has
  // arrived, the entry it leads to. They change nothing.
  void PrefetchSlot(std::uint64_t hash) const;
  void PrefetchEntry(std::uint64_t hash) const;

  // Replaces every entry by `lines`, which point into `storage`; the list
  // takes over both without copying. Takes lines up to the capacity, then
  // throws like Add(). On "Zu wenig Arbeitsspeicher" the list is unchanged.
  void Assign(ByteBlock storage, BigVector<std::string_view> lines);

 private:
  // One entry of the open-addressing index of a kSorted list.
  struct Slot {
    const char* data;  // nullptr marks a free slot
    std::uint32_t size;
    std::uint32_t hash;  // low hash bits: the home slot, and a cheap filter
  };

  std::string_view CopyToArena(std::string_view entry);
  void ReserveIndexFor(std::size_t count);
  void Index(std::string_view entry, std::uint32_t hash);
  void MergePending() const;

  Order order_;
  std::size_t capacity_;
  std::vector<ByteBlock> storage_;
  char* arena_next_ = nullptr;
  char* arena_end_ = nullptr;
  // A kSorted list keeps [0, merged_) in order and sorts the entries added
  // since into place at the next read; a kAsAdded list has nothing pending.
  mutable BigVector<std::string_view> entries_;
  mutable std::size_t merged_ = 0;
  BigVector<Slot> slots_;  // kSorted: the index, at most half full
};

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_STRING_LIST_H_
