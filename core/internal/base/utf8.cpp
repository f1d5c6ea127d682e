#include "core/internal/base/utf8.h"

#include "core/text_encoding.h"

namespace core::internal {

Decoded DecodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4 || text.size() < length) return {};
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kSmallest[length] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {};
  }
  return {code_point, length};
}

void AppendUtf8(char32_t code_point, std::string& to) {
  if (code_point < 0x80) {
    to += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    to += static_cast<char>(0xC0 | (code_point >> 6));
    to += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    to += static_cast<char>(0xE0 | (code_point >> 12));
    to += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    to += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    to += static_cast<char>(0xF0 | (code_point >> 18));
    to += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    to += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    to += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace core::internal

namespace core {

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t length = internal::DecodeUtf8(bytes).length;
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

}  // namespace core
