#ifndef DOMAINSAMMLER_CORE_STRING_LIST_H_
#define DOMAINSAMMLER_CORE_STRING_LIST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace core {

namespace internal {
class StringListImpl;
struct StringListAccess;
}  // namespace internal

// An ordered list of byte strings. A kSorted list keeps its entries in
// ascending unsigned byte order (a shorter prefix first) whenever control is
// with the caller, and indexes them, so that Contains() needs no scan.
//
// Const members only read: any number of threads may call them at once, as
// long as no thread changes the list meanwhile.
class StringList {
 public:
  enum class Order { kAsAdded, kSorted };
  // The most entries a list holds.
  static constexpr std::size_t kMaxEntries = UINT32_MAX;

  // Whether the list keeps, beside each entry, how often collection runs
  // met it (TimesMet()).
  enum class Counting { kNone, kTimesMet };

  // `capacity` is the most entries the list takes, at most kMaxEntries.
  explicit StringList(Order order = Order::kAsAdded,
                      std::size_t capacity = kMaxEntries,
                      Counting counting = Counting::kNone);
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;
  // A moved-from list is empty.
  StringList(StringList&& other) noexcept;
  StringList& operator=(StringList&& other) noexcept;
  ~StringList();

  Order order() const { return order_; }

  // The number of entries.
  std::size_t Count() const;

  // The entry at `index` (0-based). REQUIRES: index < Count(). Valid until
  // the next change.
  std::string_view operator[](std::size_t index) const;

  // Adds a copy of `entry`: at the end, or at its place in a kSorted list.
  // Throws Failure::CannotInsertLine() when Count() == capacity (or a
  // kSorted entry has 4 GiB or more), Failure::OutOfMemory() when memory
  // runs out; the list is then unchanged.
  void Add(std::string_view entry);
  // Adds `entry` as Add() does, as met `times_met` times (see TimesMet()):
  // how a copy of a kTimesMet list keeps its tallies. A kNone list keeps
  // none.
  void Add(std::string_view entry, std::uint64_t times_met);

  // Removes every entry.
  void Clear();

  // Whether an entry equal byte for byte to `entry` is in the list; constant
  // time on a kSorted list, a scan on a kAsAdded one.
  bool Contains(std::string_view entry) const;

  // How often collection runs met the entry at `index` of a kTimesMet list:
  // 1 when one added it, and one more each time one met it again, not left
  // out; 1 for an entry added otherwise, and for every entry of a kNone
  // list. REQUIRES: index < Count().
  std::uint64_t TimesMet(std::size_t index) const;
  // Sets that count of the entry at `index` of a kTimesMet list; a kNone
  // list keeps none. REQUIRES: index < Count().
  void SetTimesMet(std::size_t index, std::uint64_t times_met);

 private:
  friend struct internal::StringListAccess;

  Order order_;
  std::size_t capacity_;
  Counting counting_;
  std::unique_ptr<internal::StringListImpl> impl_;  // null once moved from
};

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_STRING_LIST_H_
