#ifndef DOMAINSAMMLER_CORE_INTERNAL_LINE_SPLITTING_H_
#define DOMAINSAMMLER_CORE_INTERNAL_LINE_SPLITTING_H_

#include <string_view>

#include "core/internal/huge_page_allocator.h"

namespace core::internal {

// The text of a file's bytes: everything before the first NUL byte.
std::string_view TextOf(std::string_view bytes);

// The lines of `text`, split at CR LF, CR and LF; a line end at the very end
// starts no further line. Throws std::bad_alloc.
BigVector<std::string_view> SplitLines(std::string_view text);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_LINE_SPLITTING_H_
