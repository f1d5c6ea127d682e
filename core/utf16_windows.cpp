#include <windows.h>

#include <climits>

#include "core/internal/base/utf16_text.h"
#include "core/internal/base/utf8.h"
#include "core/utf16.h"

namespace core {

std::wstring Widen(std::string_view utf8) {
  // The system call takes an int length and fails on 0, so both extremes give an empty string.
  // Otherwise it runs twice: without a buffer for the length, then to fill one of that size.
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf8.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf16.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size,
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

}  // namespace core

namespace core {
namespace {

using internal::AppendUtf8;
using internal::Decoded;

constexpr wchar_t kReplacement = 0xFFFD;

using internal::IsHighSurrogate;
using internal::IsLowSurrogate;

// The code point that begins `name`, as internal::DecodeUtf8() gives it,
// or else an unpaired surrogate as NarrowName() writes it.
Decoded DecodeName(std::string_view name) {
  const Decoded decoded = internal::DecodeUtf8(name);
  if (decoded.length != 0 || name.size() < 3) return decoded;
  const auto byte = [&name](std::size_t i) {
    return static_cast<unsigned char>(name[i]);
  };
  // Surrogates D800 to DFFF take the form ED, A0 to BF, 80 to BF, which strict UTF-8 forbids. ED
  // A0 80 gives 0xD000 | 0x800 | 0 = 0xD800.
  if (byte(0) != 0xED || (byte(1) & 0xE0) != 0xA0 || (byte(2) & 0xC0) != 0x80) {
    return {};
  }
  return {0xD000 | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu), 3};
}

}  // namespace

std::string NarrowName(std::wstring_view utf16) {
  std::string name;
  name.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t unit = utf16[i];
    if (IsHighSurrogate(unit) && i + 1 < utf16.size() &&
        IsLowSurrogate(utf16[i + 1])) {
      unit = internal::JoinSurrogates(unit, utf16[++i]);
    }
    AppendUtf8(unit, name);
  }
  return name;
}

std::wstring WidenName(std::string_view name) {
  std::wstring wide;
  wide.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto [code, length] = DecodeName(name.substr(at));
    if (length == 0) {
      wide += kReplacement;
      ++at;
      continue;
    }
    if (code >= 0x10000) {
      wide += static_cast<wchar_t>(internal::HighSurrogateOf(code));
      wide += static_cast<wchar_t>(internal::LowSurrogateOf(code));
    } else {
      wide += static_cast<wchar_t>(code);
    }
    at += length;
  }
  return wide;
}

std::wstring SystemPath(std::string_view path) {
  // Folders already stop at 248 characters: room for an 8.3 name.
  constexpr std::size_t kLongFrom = MAX_PATH - 12;
  std::wstring wide = WidenName(path);
  if (wide.size() < kLongFrom || wide.starts_with(LR"(\\?\)") ||
      wide.starts_with(LR"(\\.\)")) {
    return wide;
  }
  // The long form skips the system's clean-up of the path, so that is done
  // first: made absolute, "/" turned into "\", "." and ".." resolved.
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  // The first call's size counts the closing NUL, the second call's result does not, so this drops
  // it.
  full.resize(GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
  // A network path swaps its two leading backslashes for the prefix: \\server\share becomes
  // \\?\UNC\server\share.
  if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
  return LR"(\\?\)" + full;
}

}  // namespace core
