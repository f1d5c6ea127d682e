#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_NAME_TABLE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_NAME_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/internal/store/fold_hash.h"

namespace core::internal {

// An open-addressing table of names and their flags, built once and then
// only read. Asked once an address, a lookup must cost a few instructions,
// not a general hash's. `kSlots` is well above the number of names, so
// that probe runs stay short. Most names asked for are absent; a bit
// filter an eighth of the table's size, which stays in the cache, answers
// most of those without a miss of the cache on the slots.
template <typename Flags, std::size_t kSlots>
class NameTable {
 public:
  // Adds `flags` to those of `name`, whose bytes must outlive the table.
  void Add(std::string_view name, Flags flags) {
    const std::uint64_t hash = HashOf(name);
    filter_[FilterBitOf(hash) / 64] |= std::uint64_t{1}
                                       << FilterBitOf(hash) % 64;
    std::size_t slot = SlotOf(hash);
    while (!slots_[slot].first.empty() && !Same(slots_[slot].first, name)) {
      slot = (slot + 1) % kSlots;
    }
    slots_[slot].first = name;
    slots_[slot].second |= flags;
  }

  // The flags of `name`; none when it is not in the table.
  Flags Find(std::string_view name) const {
    const std::uint64_t hash = HashOf(name);
    if ((filter_[FilterBitOf(hash) / 64] >> FilterBitOf(hash) % 64 & 1) == 0) {
      return Flags{};
    }
    for (std::size_t slot = SlotOf(hash); !slots_[slot].first.empty();
         slot = (slot + 1) % kSlots) {
      if (Same(slots_[slot].first, name)) return slots_[slot].second;
    }
    return Flags{};
  }

 private:
  // Byte by byte: a name is too short to pay for a call to memcmp.
  static bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  // Eight bytes at a time, each word put together from single bytes: a name
  // asked for may have been stored a moment before in pieces of other
  // sizes, and a word loaded over such stores waits until they are done.
  static std::uint64_t HashOf(std::string_view name) {
    std::uint64_t hash = name.size();
    std::uint64_t word = 0;
    unsigned shift = 0;
    for (const char c : name) {
      word |= std::uint64_t{static_cast<unsigned char>(c)} << shift;
      shift += 8;
      if (shift == 64) {
        hash = MixWord(hash, word);
        word = 0;
        shift = 0;
      }
    }
    if (shift != 0) hash = MixWord(hash, word);
    return FinishHash(hash);
  }
  static std::size_t SlotOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash % kSlots);
  }
  // Other bits of the hash than the slot's, so that names that share a
  // slot seldom share a bit.
  static std::size_t FilterBitOf(std::uint64_t hash) {
    return static_cast<std::size_t>((hash >> 32) % kFilterBits);
  }

  static constexpr std::size_t kFilterBits = kSlots * 8;
  std::array<std::uint64_t, kFilterBits / 64> filter_{};
  std::array<std::pair<std::string_view, Flags>, kSlots> slots_{};
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_NAME_TABLE_H_
