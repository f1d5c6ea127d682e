#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_UTF16_TEXT_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_UTF16_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace core::internal {

// The byte-order mark that Notepad's "Unicode" and Excel's "Unicode-Text"
// put at the start of the UTF-16 files they save.
enum class Utf16Mark { kNone, kLittleEndian, kBigEndian };
Utf16Mark Utf16MarkOf(std::string_view first_bytes);

// Turns UTF-16 text that comes in pieces of any size into UTF-8; a lone
// surrogate becomes U+FFFD, so that no text is lost without a trace.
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
  char16_t high_ = 0;  // a high surrogate waiting for its low one
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_UTF16_TEXT_H_
