#include "window/row_search.h"

#include <algorithm>
#include <string>

namespace window {
namespace {

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `bytes` start with `prefix`, ASCII letters in either case.
bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(
             prefix.begin(), prefix.end(), bytes.begin(),
             [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
}

}  // namespace

std::optional<std::size_t> RowStartingWith(const core::StringList& list,
                                           std::string_view prefix,
                                           std::size_t from) {
  const std::size_t count = list.Count();
  if (count == 0) return std::nullopt;
  if (list.order() == core::StringList::Order::kSorted) {
    // Domains hold no upper-case ASCII letters, and sort by their bytes.
    std::string folded(prefix);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (list[middle] < folded) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low == count || !StartsWith(list[low], folded)) return std::nullopt;
    // The rows with the prefix stand together: go on among them from `from`.
    const bool goes_on =
        from > low && from < count && StartsWith(list[from], folded);
    return goes_on ? from : low;
  }
  for (std::size_t step = 0; step < count; ++step) {
    const std::size_t row = (from + step) % count;
    if (StartsWith(list[row], prefix)) return row;
  }
  return std::nullopt;
}

}  // namespace window
