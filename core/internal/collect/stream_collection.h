#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_STREAM_COLLECTION_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_STREAM_COLLECTION_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "core/collect_options.h"
#include "core/internal/collect/parallel_scan.h"
#include "core/native_file.h"
#include "core/string_list.h"
#include "core/text_notes.h"

namespace core::internal {

// How much a streamed run reads at a time.
inline constexpr std::size_t kStreamChunk = std::size_t{1} << 20;

// CollectDomainsFromDescriptor() reading at most `chunk_size` bytes at a
// time (at least 1), so that tests can cut lines anywhere, with `rule`
// deciding when and in how many threads it goes.
TextNotes CollectFromDescriptor(NativeFile file, const std::string& name,
                                std::string_view exceptions, StringList& result,
                                std::size_t chunk_size,
                                const ParallelRule& rule = {},
                                const CollectOptions& options = {});

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_STREAM_COLLECTION_H_
