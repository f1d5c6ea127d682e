#ifndef DOMAINSAMMLER_CORE_UTF16_H_
#define DOMAINSAMMLER_CORE_UTF16_H_

#include <string>
#include <string_view>

// Windows takes its names and console text as UTF-16; inside the program
// they are UTF-8. Built on Windows only.
namespace core {

// `utf8` as UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring Widen(std::string_view utf8);

// `utf16` as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_UTF16_H_
