#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_UTF8_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, both ways.
namespace core::internal {

// The code point that begins `text`, and its length in bytes; length 0
// when the bytes there are not valid UTF-8 or `text` is empty.
struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;
};
Decoded DecodeUtf8(std::string_view text);

// Appends `code_point`, at most 0x10FFFF, to `to` in UTF-8.
void AppendUtf8(char32_t code_point, std::string& to);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_UTF8_H_
