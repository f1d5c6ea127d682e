#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/internal/collect/known_domains.h"
#include "core/internal/collect/name_table.h"

namespace core::internal {
namespace {

constexpr std::size_t kLetters = 26;
// The labels of two letters, then those of three.
constexpr std::size_t kShortLabels = kLetters * kLetters * (kLetters + 1);

// The bit of a label of two or three ASCII letters in lower case, most of
// the top-level domains that addresses end in; nullopt for any other.
std::optional<std::size_t> ShortLabelBit(std::string_view label) {
  if (label.size() < 2 || label.size() > 3) return std::nullopt;
  std::size_t bit = 0;
  for (const char c : label) {
    if (c < 'a' || c > 'z') return std::nullopt;
    bit = bit * kLetters + static_cast<std::size_t>(c - 'a');
  }
  return label.size() == 2 ? bit : kLetters * kLetters + bit;
}

// Some 1,500 names: the short ones a bit each, answered without a hash,
// the others in a table.
struct TopLevelDomainTable {
  std::bitset<kShortLabels> short_labels;
  NameTable<bool, 8192> others;
};

}  // namespace

bool IsTopLevelDomain(std::string_view label) {
  // Made on the heap, once, not on a thread's stack.
  static const auto* const kTable = [] {
    auto* table = new TopLevelDomainTable;
    for (const std::string_view domain : TopLevelDomains()) {
      if (const std::optional<std::size_t> bit = ShortLabelBit(domain)) {
        table->short_labels.set(*bit);
      } else {
        table->others.Add(domain, true);
      }
    }
    return table;
  }();
  if (const std::optional<std::size_t> bit = ShortLabelBit(label)) {
    return kTable->short_labels.test(*bit);
  }
  return kTable->others.Find(label);
}

}  // namespace core::internal
