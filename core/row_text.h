#ifndef DOMAINSAMMLER_CORE_ROW_TEXT_H_
#define DOMAINSAMMLER_CORE_ROW_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// The most bytes of a row that are drawn and read out; the rest shows as
// "…". Copy and save keep the whole row.
inline constexpr std::size_t kMaxShownBytes = 4096;

// How a row's bytes read, as UTF-8 text: as UTF-8 when every byte of them
// belongs to a complete UTF-8 character, else as Windows-1252, the code page
// of older Windows-made files, a character a byte. A row cut short, at
// `cut_length` (0 for none) or at `max_bytes`, reads as UTF-8 when all but
// its cut last character does, and that character shows as U+FFFD; a row
// longer than `max_bytes` ends in "…".
std::string RowText(std::string_view bytes, std::size_t cut_length = 0,
                    std::size_t max_bytes = kMaxShownBytes);

// Appends the whole text of `bytes`, as RowText() reads it but never
// shortened, to `text`: what a copy takes.
void AppendWholeRowText(std::string_view bytes, std::size_t cut_length,
                        std::string& text);

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_ROW_TEXT_H_
