#ifndef DOMAINSAMMLER_CORE_INTERNAL_TEXT_COLLECTION_H_
#define DOMAINSAMMLER_CORE_INTERNAL_TEXT_COLLECTION_H_

#include <cstddef>
#include <functional>
#include <string_view>

#include "core/internal/line_splitting.h"
#include "core/internal/string_list_impl.h"

namespace core::internal {

// Adds the domains of `lines`, a loaded file's, to `result` as a run over
// the lines one by one would, scanning their text a piece at a time. Before
// each piece it calls `visited` with the number of lines visited so far,
// which may throw to stop the run. A large text is scanned by two threads,
// each for one shard of `result`, unless `result` keeps its entries in the
// order they came or could fill up: then which domains it takes before
// refusing one depends on the order. On a failure
// what was added stays; merge `result` (MergeOnExit) afterwards.
void CollectFromLoadedText(const LineTable& lines, std::string_view exceptions,
                           StringListImpl& result,
                           const std::function<void(std::size_t)>& visited);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_TEXT_COLLECTION_H_
