#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_WINDOWS_1252_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_WINDOWS_1252_H_

#include <optional>
#include <string>
#include <string_view>

namespace core::internal {

// `utf8` in Windows-1252, with `missing` for each character that code page
// lacks; nullopt when `utf8` is not valid UTF-8.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8,
                                             char missing);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_WINDOWS_1252_H_
