#ifndef DOMAINSAMMLER_CORE_UTF16_H_
#define DOMAINSAMMLER_CORE_UTF16_H_

#include <string>
#include <string_view>

// Windows takes its names and console text as UTF-16; inside the program
// they are UTF-8. Built on Windows only.
namespace core {

// `utf8` as UTF-16; bytes that are not UTF-8 become U+FFFD. For text shown.
std::wstring Widen(std::string_view utf8);

// `utf16` as UTF-8; an unpaired surrogate becomes U+FFFD. For text shown.
std::string Narrow(std::wstring_view utf16);

// A name from the system as the program carries it: UTF-8, but with an
// unpaired surrogate, which NTFS allows in names, kept as the three bytes
// UTF-8 would give its code point (WTF-8), so that WidenName() gives back
// exactly the UTF-16 that came.
std::string NarrowName(std::wstring_view utf16);

// The UTF-16 of a name that NarrowName() made; other bytes that are not
// UTF-8 become U+FFFD.
std::wstring WidenName(std::string_view name);

// `path` as system calls take it: WidenName(), and a path too long for the
// old 260-character limit made absolute in the `\\?\` form, which has none.
std::wstring SystemPath(std::string_view path);

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_UTF16_H_
