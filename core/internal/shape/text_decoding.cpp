#include "core/internal/shape/text_decoding.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/internal/base/utf8.h"
#include "core/internal/base/windows_1252.h"
#include "core/internal/sheet/cell_text.h"

namespace core::internal {
namespace {

// The value of each Base64 character, -1 for the rest.
constexpr std::array<signed char, 256> Base64Values() {
  std::array<signed char, 256> values{};
  values.fill(-1);
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] =
        static_cast<signed char>(i);
  }
  return values;
}
constexpr std::array<signed char, 256> kBase64 = Base64Values();

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSingleByteLatin(std::string_view charset) {
  static constexpr std::string_view kNames[] = {
      "iso-8859-1", "iso8859-1",    "latin1", "latin-1",       "iso-8859-15",
      "iso8859-15", "windows-1252", "cp1252", "ansi_x3.4-1968"};
  for (const std::string_view name : kNames) {
    if (EqualsIgnoringCase(charset, name)) return true;
  }
  return false;
}

// Decodes the encoded word at the start of `text` into `out`: its length,
// or 0 when none stands there or it cannot be decoded.
std::size_t DecodeWord(std::string_view text, std::string& out) {
  if (text.substr(0, 2) != "=?") return 0;
  const std::size_t charset_end = text.find('?', 2);
  if (charset_end == std::string_view::npos || charset_end + 2 >= text.size() ||
      text[charset_end + 2] != '?') {
    return 0;
  }
  const char encoding = AsciiLower(text[charset_end + 1]);
  const std::size_t end = text.find("?=", charset_end + 3);
  if (end == std::string_view::npos || (encoding != 'q' && encoding != 'b')) {
    return 0;
  }
  // RFC 2231 lets a language follow the charset: "UTF-8*de".
  std::string_view charset = text.substr(2, charset_end - 2);
  charset = charset.substr(0, charset.find('*'));
  const std::string_view encoded =
      text.substr(charset_end + 3, end - charset_end - 3);
  if (encoded.find_first_of(" \t\r\n") != std::string_view::npos) return 0;
  std::optional<std::string> bytes = encoding == 'q'
                                         ? DecodeQuotedPrintable(encoded, true)
                                         : DecodeBase64(encoded);
  if (!bytes) return 0;
  AppendInCharset(*bytes, charset, out);
  return end + 2;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int count = 0;
  bool padded = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      padded = true;
      continue;
    }
    const int value = kBase64[static_cast<unsigned char>(c)];
    if (value < 0 || padded) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      bytes.push_back(static_cast<char>(bits >> 16));
      bytes.push_back(static_cast<char>(bits >> 8));
      bytes.push_back(static_cast<char>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 1) return std::nullopt;
  if (count >= 2) bytes.push_back(static_cast<char>(bits >> (count * 6 - 8)));
  if (count == 3) bytes.push_back(static_cast<char>(bits >> 2));
  return bytes;
}

std::string DecodeQuotedPrintable(std::string_view text,
                                  bool underscore_is_space) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_' && underscore_is_space) {
      bytes.push_back(' ');
      continue;
    }
    if (c != '=') {
      bytes.push_back(c);
      continue;
    }
    const std::string_view rest = text.substr(i + 1);
    if (rest.substr(0, 2) == "\r\n") {
      i += 2;
    } else if (!rest.empty() && (rest[0] == '\n' || rest[0] == '\r')) {
      ++i;
    } else if (rest.size() >= 2 && HexDigit(rest[0]) >= 0 &&
               HexDigit(rest[1]) >= 0) {
      bytes.push_back(
          static_cast<char>(HexDigit(rest[0]) * 16 + HexDigit(rest[1])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  return bytes;
}

void AppendInCharset(std::string_view bytes, std::string_view charset,
                     std::string& out) {
  if (!IsSingleByteLatin(charset)) {
    out.append(bytes);
    return;
  }
  for (const char c : bytes) {
    AppendUtf8(Windows1252Character(static_cast<unsigned char>(c)), out);
  }
}

std::string DecodeEncodedWords(std::string_view text, bool* bad) {
  std::string decoded;
  decoded.reserve(text.size());
  std::string word;
  // Where the blanks behind the last decoded word start, while only blanks
  // have followed it.
  std::size_t blanks_from = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    word.clear();
    const std::size_t length =
        text[i] == '=' ? DecodeWord(text.substr(i), word) : 0;
    if (length > 0) {
      // The blanks between two words belong to neither.
      if (blanks_from != std::string_view::npos) decoded.resize(blanks_from);
      decoded += word;
      blanks_from = decoded.size();
      i += length;
      continue;
    }
    if (text.compare(i, 2, "=?") == 0 && text.find("?=", i + 2) != text.npos) {
      *bad = true;
    }
    if (text[i] != ' ' && text[i] != '\t') blanks_from = std::string_view::npos;
    decoded.push_back(text[i]);
    ++i;
  }
  return decoded;
}

}  // namespace core::internal
