#include "core/internal/base/utf16_text.h"

#include "core/internal/base/utf8.h"

namespace core::internal {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

Utf16Mark Utf16MarkOf(std::string_view first_bytes) {
  if (first_bytes.substr(0, 2) == "\xFF\xFE") return Utf16Mark::kLittleEndian;
  if (first_bytes.substr(0, 2) == "\xFE\xFF") return Utf16Mark::kBigEndian;
  return Utf16Mark::kNone;
}

void Utf16Units::Put(char16_t unit, std::string& out) {
  if (high_ != 0) {
    const char16_t high = high_;
    high_ = 0;
    if (IsLowSurrogate(unit)) {
      AppendUtf8(JoinSurrogates(high, unit), out);
      return;
    }
    AppendUtf8(kReplacement, out);
  }
  if (IsHighSurrogate(unit)) {
    high_ = unit;
  } else {
    AppendUtf8(IsLowSurrogate(unit) ? kReplacement : char32_t{unit}, out);
  }
}

bool Utf16Units::Finish(std::string& out) {
  if (high_ == 0) return false;
  high_ = 0;
  AppendUtf8(kReplacement, out);
  return true;
}

void Utf16ToUtf8::Convert(const char* begin, const char* end,
                          std::string& out) {
  out.reserve(out.size() + static_cast<std::size_t>(end - begin) * 3 / 2 + 4);
  for (const char* at = begin; at < end; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (!odd_) {
      odd_byte_ = byte;
      odd_ = true;
      continue;
    }
    odd_ = false;
    const unsigned first = big_endian_ ? odd_byte_ : byte;
    const unsigned second = big_endian_ ? byte : odd_byte_;
    units_.Put(static_cast<char16_t>((first << 8) | second), out);
  }
}

void Utf16ToUtf8::Finish(std::string& out) {
  // A cut character is one, whether a surrogate or a byte was left over.
  if (!units_.Finish(out) && odd_) AppendUtf8(kReplacement, out);
  odd_ = false;
}

}  // namespace core::internal
