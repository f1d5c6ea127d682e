/*
 * Turns the raw bytes of a row into UTF-8 text, judging the encoding from the bytes alone. Both
 * public functions go through AppendRowText(), which cuts the row to its limit, sets a split last
 * character apart, and tests the rest as UTF-8 before it falls back to Windows-1252.
 */
#include "core/row_text.h"

#include <algorithm>

#include "core/text_encoding.h"

namespace core {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";     // "…"

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

// How many bytes at the end of `bytes` start a UTF-8 character that does
// not end there.
std::size_t IncompleteTail(std::string_view bytes) {
  // Three bytes back are enough, as a UTF-8 character has at most four. For a row ending in E2 80,
  // the second step finds E2, which announces 3 bytes, so the result is 2; for E2 80 A6 it is 0.
  const std::size_t last = std::min<std::size_t>(3, bytes.size());
  for (std::size_t back = 1; back <= last; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = byte >= 0xF0   ? 4
                               : byte >= 0xE0 ? 3
                               : byte >= 0xC0 ? 2
                                              : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// RowText(), shortened to `max_bytes`, appended to `text`.
void AppendRowText(std::string_view bytes, std::size_t cut_length,
                   std::size_t max_bytes, std::string& text) {
  if (bytes.size() <= max_bytes && IsAscii(bytes)) {
    text += bytes;  // the common case, read alike either way
    return;
  }
  const bool shortened = bytes.size() > max_bytes;
  if (shortened) bytes = bytes.substr(0, max_bytes);
  // In a row that was not cut, a stray lead byte stays in the check: "caf" and E9 fails as UTF-8
  // and reads as "café".
  const std::size_t tail =
      shortened || bytes.size() == cut_length ? IncompleteTail(bytes) : 0;
  const std::string_view whole = bytes.substr(0, bytes.size() - tail);
  if (!core::IsUtf8(whole)) {
    // Takes the tail too, as each byte is a character here.
    text += core::Windows1252ToUtf8(bytes);
  } else {
    text += whole;
    if (tail > 0 && !shortened) text += kReplacement;
  }
  if (shortened) text += kEllipsis;
}

}  // namespace

std::string RowText(std::string_view bytes, std::size_t cut_length,
                    std::size_t max_bytes) {
  std::string text;
  AppendRowText(bytes, cut_length, max_bytes, text);
  return text;
}

void AppendWholeRowText(std::string_view bytes, std::size_t cut_length,
                        std::string& text) {
  AppendRowText(bytes, cut_length, std::string_view::npos, text);
}

}  // namespace core
