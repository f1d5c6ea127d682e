/*
 * Sorts the ranges by first row and walks them once to size the text and once to write it, with
 * `next` dropping rows that an earlier range already gave: {5,7} and {2,6} yield 2 to 6, then only
 * 7.
 */
#include "window/copy_text.h"

#include <algorithm>

namespace window {

void AppendRows(const core::StringList& list, std::vector<RowRange> ranges,
                std::size_t cut_length, std::string_view line_end,
                const core::Progress& progress, std::string& text) {
  std::sort(
      ranges.begin(), ranges.end(),
      [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
  std::size_t rows = 0;
  std::size_t bytes = 0;
  for (const RowRange& range : ranges) {
    rows += range.last - range.first + 1;
    for (std::size_t row = range.first; row <= range.last; ++row) {
      bytes += list[row].size() + line_end.size();
    }
  }
  const auto visited = [&](std::size_t done) {
    if (progress && !progress(done, rows)) throw core::Cancelled();
  };
  // Before the reserve, so that an early stop costs no large allocation.
  visited(0);
  // Room for the text as its bytes stand: the common ASCII rows go in
  // without the text moving.
  text.reserve(bytes);
  std::string shown;
  std::size_t done = 0;
  std::size_t next = 0;  // the first row not taken yet
  for (const RowRange& range : ranges) {
    for (std::size_t row = std::max(range.first, next); row <= range.last;
         ++row) {
      // The lowest row is written first, so a line end goes before each later row and none trails.
      if (row > ranges.front().first) {
        text.append(line_end.data(), line_end.size());
      }
      shown.clear();
      core::AppendWholeRowText(list[row], cut_length, shown);
      text.append(shown.data(), shown.size());
      if (++done % 65536 == 0) visited(done);
    }
    next = std::max(next, range.last + 1);
  }
}

}  // namespace window
