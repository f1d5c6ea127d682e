#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHEET_CELL_TEXT_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHEET_CELL_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace core::internal {

// Appends a cell's text to `out`, as one field of a line: its line breaks
// (CR LF counts once), tabs and NUL characters become blanks. With
// `escapes`, "_xHHHH_" stands for the UTF-16 unit HHHH, as OOXML writes
// characters that XML cannot hold. Never appends more bytes than `text`
// has.
void AppendCellText(std::string_view text, bool escapes, std::string& out);

// AppendCellText() into `out`, which has room for `text.size()` bytes;
// returns how many it wrote.
std::size_t WriteCellText(std::string_view text, bool escapes, char* out);

// The value of the hexadecimal digit `c`, or -1.
int HexDigit(char c);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHEET_CELL_TEXT_H_
