#ifndef DOMAINSAMMLER_WINDOW_ROW_SEARCH_H_
#define DOMAINSAMMLER_WINDOW_ROW_SEARCH_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/string_list.h"

namespace window {

// Type-ahead: the first row from `from` on, wrapping around, whose bytes
// start with the typed `prefix` (UTF-8), ASCII letters in either case;
// nullopt when none does. A sorted list is searched by bisection, and
// among its rows with the prefix, `from` is kept when it has it.
std::optional<std::size_t> RowStartingWith(const core::StringList& list,
                                           std::string_view prefix,
                                           std::size_t from);

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_ROW_SEARCH_H_
