#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_UTF16_TEXT_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_UTF16_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace core::internal {

// The surrogates by which UTF-16 writes a code point above U+FFFF.
constexpr bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr char32_t JoinSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
constexpr char32_t HighSurrogateOf(char32_t code_point) {
  return 0xD800 + ((code_point - 0x10000) >> 10);
}
constexpr char32_t LowSurrogateOf(char32_t code_point) {
  return 0xDC00 + ((code_point - 0x10000) & 0x3FF);
}

// Turns UTF-16 code units, one at a time, into UTF-8: a surrogate pair
// into its code point, a lone surrogate into U+FFFD, so that no text is
// lost without a trace.
class Utf16Units {
 public:
  // Appends what `unit` completes.
  void Put(char16_t unit, std::string& out);
  // Appends U+FFFD for a high surrogate that waits in vain; whether one did.
  bool Finish(std::string& out);

 private:
  char16_t high_ = 0;  // a high surrogate waiting for its low one
};

// The byte-order mark that Notepad's "Unicode" and Excel's "Unicode-Text"
// put at the start of the UTF-16 files they save.
enum class Utf16Mark { kNone, kLittleEndian, kBigEndian };
Utf16Mark Utf16MarkOf(std::string_view first_bytes);

// Turns UTF-16 text that comes in pieces of any size into UTF-8, as
// Utf16Units does.
class Utf16ToUtf8 {
 public:
  explicit Utf16ToUtf8(bool big_endian) : big_endian_(big_endian) {}

  // Appends the UTF-8 of [begin, end), which goes on from the last piece.
  void Convert(const char* begin, const char* end, std::string& out);
  // Appends what the unfinished last character stands for.
  void Finish(std::string& out);

 private:
  void Put(char16_t unit, std::string& out);

  bool big_endian_;
  bool odd_ = false;  // `odd_byte_` waits for its second byte
  unsigned char odd_byte_ = 0;
  Utf16Units units_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_UTF16_TEXT_H_
