#include "core/internal/base/windows_1252.h"

#include <algorithm>
#include <cstdint>

#include "core/internal/base/utf8.h"
#include "core/text_encoding.h"

namespace core::internal {
namespace {

// The characters that Windows-1252 puts at 0x80..0x9F, where Latin-1 has
// control codes; 0 where it has none.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::u32string CodePointsOf(std::string_view text) {
  std::u32string codes;
  while (!text.empty()) {
    const Decoded utf8 = DecodeUtf8(text.substr(0, 4));
    codes += utf8.length != 0
                 ? utf8.code_point
                 : Windows1252Character(static_cast<unsigned char>(text[0]));
    // An undecodable byte is passed alone, and decoding tries again at the next one; without the 1
    // the loop would stand still.
    text.remove_prefix(std::max<std::size_t>(utf8.length, 1));
  }
  return codes;
}

namespace {

char ToWindows1252(char32_t code_point, char missing) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<char>(code_point);
  }
  for (std::size_t i = 0; i < 32; ++i) {
    // The zeros in the table never match, as code point 0 has already returned above.
    if (kHighControls[i] == code_point) return static_cast<char>(0x80 + i);
  }
  return missing;
}

}  // namespace

char32_t Windows1252Character(unsigned char byte) {
  // The five bytes without a character, such as 0x81, become the control code of the same value;
  // ToWindows1252() gives `missing` for those codes.
  const char32_t high =
      byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : 0;
  return high != 0 ? high : byte;
}

// A character that Windows-1252 lacks becomes `missing`; only invalid UTF-8 gives nullopt, and
// what was converted up to there is dropped.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8,
                                             char missing) {
  std::string converted;
  converted.reserve(utf8.size());
  while (!utf8.empty()) {
    const Decoded decoded = DecodeUtf8(utf8);
    if (decoded.length == 0) return std::nullopt;
    converted += ToWindows1252(decoded.code_point, missing);
    utf8.remove_prefix(decoded.length);
  }
  return converted;
}

}  // namespace core::internal

namespace core {

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string text;
  // Two bytes are enough for Latin-1 characters; "€" takes three, and the string grows if many of
  // these come.
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    internal::AppendUtf8(
        internal::Windows1252Character(static_cast<unsigned char>(byte)), text);
  }
  return text;
}

}  // namespace core
