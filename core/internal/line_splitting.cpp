#include "core/internal/line_splitting.h"

#include <algorithm>
#include <bit>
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

// Calls on_start(offset) where each line starts, then once more where the
// last one's text ends.
template <typename Fn>
void ForEachStart(std::string_view text, Fn on_start) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  while (p < end) {
    on_start(p - begin);
    const char* line_end = FindLineEnd(p, end);
    if (line_end == end) break;
    p = line_end + 1;
    if (*line_end == '\r' && p < end && *p == '\n') ++p;
  }
  on_start(text.size());
}

template <typename Starts>
Starts StartsOf(std::string_view text) {
  // Counted first, so that the array holds exactly one start a line.
  std::size_t count = 0;
  ForEachStart(text, [&count](std::size_t) { ++count; });
  Starts starts;
  starts.reserve(count);
  ForEachStart(text, [&starts](std::size_t start) {
    starts.push_back(static_cast<typename Starts::value_type>(start));
  });
  return starts;
}

}  // namespace

std::string_view TextOf(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

LineTable::LineTable(std::string_view text, std::uint64_t narrow_text_size)
    : text_(text) {
  if (text.size() < narrow_text_size) {
    starts_ = StartsOf<Narrow>(text);
  } else {
    starts_ = StartsOf<Wide>(text);
  }
}

std::size_t LineTable::LinesBefore(std::size_t offset) const {
  return std::visit(
      [this, offset](const auto& starts) {
        const auto lines_end = starts.begin() + Count();
        return static_cast<std::size_t>(
            std::lower_bound(starts.begin(), lines_end, offset) -
            starts.begin());
      },
      starts_);
}

void LineTable::KeepFirst(std::size_t count) {
  std::visit([count](auto& starts) { starts.resize(count + 1); }, starts_);
}

}  // namespace core::internal
