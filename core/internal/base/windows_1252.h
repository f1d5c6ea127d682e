#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_WINDOWS_1252_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_WINDOWS_1252_H_

#include <optional>
#include <string>
#include <string_view>

namespace core::internal {

// The character `byte` stands for in Windows-1252; the five bytes that code
// page leaves out read as the control codes Latin-1 has there.
char32_t Windows1252Character(unsigned char byte);

// The characters of `text`: a complete, valid UTF-8 sequence where there is
// one, else a byte read as Windows-1252.
std::u32string CodePointsOf(std::string_view text);

// `utf8` in Windows-1252, with `missing` for each character that code page
// lacks; nullopt when `utf8` is not valid UTF-8.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8,
                                             char missing);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_WINDOWS_1252_H_
