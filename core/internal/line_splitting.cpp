#include "core/internal/line_splitting.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace core::internal {
namespace {

// A mask with the high bit set in every byte of `word` that equals `byte`,
// and possibly in bytes above the lowest such one.
constexpr std::uint64_t BytesEqual(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const std::uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHighs;
}

// The first CR or LF in [p, end), or end; scans eight bytes at a time.
const char* FindLineEnd(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t found =
          BytesEqual(word, '\n') | BytesEqual(word, '\r');
      if (found != 0) return p + std::countr_zero(found) / 8;
    }
  }
  while (p < end && *p != '\n' && *p != '\r') ++p;
  return p;
}

template <typename Fn>
void ForEachLine(std::string_view text, Fn on_line) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* line_end = FindLineEnd(p, end);
    on_line(std::string_view(p, line_end - p));
    if (line_end == end) break;
    p = line_end + 1;
    if (*line_end == '\r' && p < end && *p == '\n') ++p;
  }
}

}  // namespace

std::string_view TextOf(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

BigVector<std::string_view> SplitLines(std::string_view text) {
  // Counted first, so that the array holds exactly 16 bytes a line.
  std::size_t count = 0;
  ForEachLine(text, [&count](std::string_view) { ++count; });
  BigVector<std::string_view> lines;
  lines.reserve(count);
  ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
  return lines;
}

}  // namespace core::internal
