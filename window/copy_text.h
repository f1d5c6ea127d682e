#ifndef DOMAINSAMMLER_WINDOW_COPY_TEXT_H_
#define DOMAINSAMMLER_WINDOW_COPY_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"
#include "core/row_text.h"
#include "core/string_list.h"

namespace window {

// The rows `first` to `last` of a list, both included.
struct RowRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

// Appends to `text` the rows `ranges` of `list` (in any order, overlaps
// taken once), in list order, each as it reads in full (see
// core::AppendWholeRowText()), joined by `line_end`: the text a copy puts on
// the clipboard, made once, in UTF-8. Tells `progress` the rows taken; throws
// core::Cancelled when it asks to stop.
void AppendRows(const core::StringList& list, std::vector<RowRange> ranges,
                std::size_t cut_length, std::string_view line_end,
                const core::Progress& progress, std::string& text);

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_COPY_TEXT_H_
