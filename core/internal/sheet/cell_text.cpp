#include "core/internal/sheet/cell_text.h"

#include <algorithm>
#include <cstring>

#include "core/internal/base/utf16_text.h"
#include "core/internal/base/utf8.h"

namespace core::internal {
namespace {

// The UTF-16 unit of an "_xHHHH_" escape at the start of `text`, or -1.
int Escaped(std::string_view text) {
  if (text.size() < 7 || text[0] != '_' || text[1] != 'x' || text[6] != '_') {
    return -1;
  }
  int unit = 0;
  for (int i = 2; i < 6; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return -1;
    unit = unit << 4 | digit;
  }
  return unit;
}

}  // namespace

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t WriteCellText(std::string_view text, bool escapes, char* out) {
  // Most text has nothing to change: it goes as it is, up to what does.
  const auto plain = std::find_if(text.begin(), text.end(), [escapes](char c) {
    // One test for the usual letter: all that changes lies below 0x60.
    return static_cast<unsigned char>(c) < 0x60 &&
           (c == '\r' || c == '\n' || c == '\t' || c == '\0' ||
            (c == '_' && escapes));
  });
  auto written = static_cast<std::size_t>(plain - text.begin());
  if (written > 0) std::memcpy(out, text.data(), written);
  std::string encoded;
  for (std::size_t i = written; i < text.size(); ++i) {
    char32_t c = static_cast<unsigned char>(text[i]);
    if (c == '_' && escapes) {
      const int unit = Escaped(text.substr(i));
      if (unit >= 0) {
        i += 6;
        c = static_cast<char32_t>(unit);
        const int low = Escaped(text.substr(i + 1));
        if (IsHighSurrogate(c) && low >= 0 &&
            IsLowSurrogate(static_cast<char32_t>(low))) {
          c = JoinSurrogates(c, static_cast<char32_t>(low));
          i += 7;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
          c = 0xFFFD;
        }
        if (c == '\r' && Escaped(text.substr(i + 1)) == '\n') i += 7;
      }
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n' || c == '\t' || c == 0) c = ' ';
    if (c < 0x80) {
      out[written++] = static_cast<char>(c);
    } else if (static_cast<unsigned char>(text[i]) >= 0x80) {
      out[written++] = text[i];  // UTF-8 as it stands
    } else {
      encoded.clear();
      AppendUtf8(c, encoded);  // shorter than its escape
      std::memcpy(out + written, encoded.data(), encoded.size());
      written += encoded.size();
    }
  }
  return written;
}

void AppendCellText(std::string_view text, bool escapes, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + text.size());
  out.resize(at + WriteCellText(text, escapes, out.data() + at));
}

}  // namespace core::internal
