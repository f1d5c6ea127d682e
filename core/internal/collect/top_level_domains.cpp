#include <array>
#include <cstdint>
#include <string_view>

#include "core/internal/collect/known_domains.h"

namespace core::internal {
namespace {

// An open-addressing table of the top-level domains, built once: asked once
// an address, it must cost a few instructions, not a general hash's.
class TopLevelTable {
 public:
  TopLevelTable() {
    for (const std::string_view domain : TopLevelDomains()) {
      std::size_t slot = SlotOf(domain);
      while (!slots_[slot].empty()) slot = (slot + 1) % kSlots;
      slots_[slot] = domain;
    }
  }

  bool Contains(std::string_view label) const {
    for (std::size_t slot = SlotOf(label); !slots_[slot].empty();
         slot = (slot + 1) % kSlots) {
      if (Same(slots_[slot], label)) return true;
    }
    return false;
  }

 private:
  // Well above the list's some 1,500 names, so that probe runs stay short.
  static constexpr std::size_t kSlots = 8192;

  // Byte by byte: a label is too short to pay for a call to memcmp.
  static bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  static std::size_t SlotOf(std::string_view label) {
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const char c : label) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32)) % kSlots;
  }

  std::array<std::string_view, kSlots> slots_{};
};

}  // namespace

bool IsTopLevelDomain(std::string_view label) {
  static const TopLevelTable kTable;
  return kTable.Contains(label);
}

}  // namespace core::internal
