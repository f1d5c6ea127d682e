#include "core/internal/sheet/cell_text.h"

#include <algorithm>

#include "core/internal/base/windows_1252.h"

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

void AppendCellText(std::string_view text, bool escapes, std::string& out) {
  // Most text has nothing to change: it goes as it is, up to what does.
  const auto plain = std::find_if(text.begin(), text.end(), [escapes](char c) {
    return c == '\r' || c == '\n' || c == '\t' || c == '\0' ||
           (c == '_' && escapes);
  });
  out.append(text.begin(), plain);
  for (auto i = static_cast<std::size_t>(plain - text.begin()); i < text.size();
       ++i) {
    char32_t c = static_cast<unsigned char>(text[i]);
    if (c == '_' && escapes) {
      const int unit = Escaped(text.substr(i));
      if (unit >= 0) {
        i += 6;
        c = static_cast<char32_t>(unit);
        const int low = Escaped(text.substr(i + 1));
        if (c >= 0xD800 && c <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) +
              static_cast<char32_t>(low - 0xDC00);
          i += 7;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
          c = 0xFFFD;
        }
        if (c == '\r' && Escaped(text.substr(i + 1)) == '\n') i += 7;
      }
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n' || c == '\t' || c == 0) c = ' ';
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (static_cast<unsigned char>(text[i]) >= 0x80) {
      out += text[i];  // UTF-8 as it stands
    } else {
      AppendUtf8(c, out);
    }
  }
}

}  // namespace core::internal
