#ifndef DOMAINSAMMLER_CORE_STRING_LIST_H_
#define DOMAINSAMMLER_CORE_STRING_LIST_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/byte_block.h"

namespace core {

// An ordered list of byte strings, as shown by a list view. A kSorted list
// keeps its entries in ascending unsigned byte order (a shorter prefix
// first) and indexes them, so that Contains() needs no scan. Not thread-safe:
// even const reads may merge pending insertions.
class StringList {
 public:
  enum class Order { kAsAdded, kSorted };
  static constexpr std::size_t kMaxEntries = INT_MAX;  // the most rows a list view can show

  // `capacity` is the most entries the list takes, at most kMaxEntries.
  explicit StringList(Order order = Order::kAsAdded,
                      std::size_t capacity = kMaxEntries);
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;
  StringList(StringList&&) noexcept = default;
  StringList& operator=(StringList&&) noexcept = default;
  ~StringList() = default;

  Order order() const { return order_; }

  // The number of entries.
  std::size_t Count() const { return entries_.size(); }

  // The entry at `index` (0-based); valid until the next change.
  std::string_view operator[](std::size_t index) const {
    if (order_ == Order::kAsAdded) return entries_[index];
    if (sorted_.size() != entries_.size()) MergePending();
    return entries_[sorted_[index]];
  }

  // Adds a copy of `entry`: at the end, or at its place in a kSorted list.
  // Throws Failure "Zeile kann nicht eingefügt werden" when Count() ==
  // capacity, and Failure "Zu wenig Arbeitsspeicher" when memory runs out.
  void Add(std::string_view entry);

  // Removes every entry.
  void Clear();

  // Whether an entry equal byte for byte to `entry` is in the list; constant
  // time on a kSorted list, a scan on a kAsAdded one.
  bool Contains(std::string_view entry) const;

  // Replaces every entry by `lines`, which point into `storage`; the list
  // takes over both without copying. Takes lines up to the capacity, then
  // throws like Add(). On "Zu wenig Arbeitsspeicher" the list is unchanged.
  void Assign(ByteBlock storage, std::vector<std::string_view> lines);

 private:
  struct Slot {
    std::uint32_t id_plus_one;  // 0 marks a free slot
    std::uint32_t tag;          // high hash bits, to skip most string compares
  };

  std::string_view CopyToArena(std::string_view entry);
  void ReserveIndexFor(std::size_t count);
  void Index(std::uint32_t id);
  void MergePending() const;

  Order order_;
  std::size_t capacity_;
  std::vector<ByteBlock> storage_;
  char* arena_next_ = nullptr;
  char* arena_end_ = nullptr;
  std::vector<std::string_view> entries_;  // in the order they were added
  mutable std::vector<std::uint32_t> sorted_;  // kSorted: ids in byte order
  std::vector<Slot> slots_;                    // kSorted: open-addressing index
};

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_STRING_LIST_H_
