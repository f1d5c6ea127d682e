#ifndef DOMAINSAMMLER_WINDOW_COPY_TEXT_H_
#define DOMAINSAMMLER_WINDOW_COPY_TEXT_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"
#include "core/string_list.h"
#include "window/row_text.h"

namespace window {

// The rows `first` to `last` of a list, both included.
struct RowRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

// Appends to `text` the rows `ranges` of `list` (in any order, overlaps
// taken once), in list order, each as it reads in full (see
// AppendWholeRowText()), joined by `line_end`. `text` is any buffer with
// reserve() and append(const char*, size): each toolkit's own, so that the
// text is made once, where its clipboard takes it. Tells `progress` the rows
// taken; throws core::Cancelled when it asks to stop.
template <typename Text>
void AppendRows(const core::StringList& list, std::vector<RowRange> ranges,
                std::size_t cut_length, std::string_view line_end,
                const core::Progress& progress, Text& text) {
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
      if (row > ranges.front().first) {
        text.append(line_end.data(), line_end.size());
      }
      shown.clear();
      AppendWholeRowText(list[row], cut_length, shown);
      text.append(shown.data(), shown.size());
      if (++done % 65536 == 0) visited(done);
    }
    next = std::max(next, range.last + 1);
  }
}

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_COPY_TEXT_H_
