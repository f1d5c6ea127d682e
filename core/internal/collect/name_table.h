#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_NAME_TABLE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_NAME_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace core::internal {

// An open-addressing table of names and their flags, built once and then
// only read. Asked once an address, a lookup must cost a few instructions,
// not a general hash's. `kSlots` is well above the number of names, so
// that probe runs stay short.
template <typename Flags, std::size_t kSlots>
class NameTable {
 public:
  // Adds `flags` to those of `name`, whose bytes must outlive the table.
  void Add(std::string_view name, Flags flags) {
    std::size_t slot = SlotOf(name);
    while (!slots_[slot].first.empty() && !Same(slots_[slot].first, name)) {
      slot = (slot + 1) % kSlots;
    }
    slots_[slot].first = name;
    slots_[slot].second |= flags;
  }

  // The flags of `name`; none when it is not in the table.
  Flags Find(std::string_view name) const {
    for (std::size_t slot = SlotOf(name); !slots_[slot].first.empty();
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

  static std::size_t SlotOf(std::string_view name) {
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const char c : name) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32)) % kSlots;
  }

  std::array<std::pair<std::string_view, Flags>, kSlots> slots_{};
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_NAME_TABLE_H_
