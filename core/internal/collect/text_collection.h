#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TEXT_COLLECTION_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TEXT_COLLECTION_H_

#include <string_view>

#include "core/collect_options.h"
#include "core/internal/collect/parallel_scan.h"
#include "core/progress.h"
#include "core/string_list.h"

namespace core::internal {

// CollectDomains() with `rule` deciding when and in how many threads it goes.
void CollectFromList(const StringList& addresses, std::string_view exceptions,
                     StringList& result, const Progress& progress,
                     const ParallelRule& rule,
                     const CollectOptions& options = {});

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_TEXT_COLLECTION_H_
