#include "core/internal/base/byte_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core::internal {

LineBytes LineBytesOfPortable(const char* block, std::size_t size) {
  LineBytes found{0, 0, 0};
  for (std::size_t i = 0; i < size; ++i) {
    const char byte = block[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (byte == '\n' || byte == '\r' || byte == '\0') found.ends |= bit;
    if (byte == '@') found.ats |= bit;
    if (byte == '\r') found.crs |= bit;
  }
  return found;
}

std::uint64_t CountLineFeeds(const char* text, std::size_t size) {
  std::uint64_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    count += static_cast<std::uint64_t>(std::popcount(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))));
  }
#endif
  for (; i < size; ++i) count += text[i] == '\n' ? 1 : 0;
  return count;
}

#if defined(__SSE2__)
LineBytes LineBytesOf(const char* block, std::size_t size) {
  if (size < kLineBlock) return LineBytesOfPortable(block, size);
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  const __m128i at = _mm_set1_epi8('@');
  const auto bits = [](__m128i equal) {
    return static_cast<std::uint64_t>(
        static_cast<std::uint16_t>(_mm_movemask_epi8(equal)));
  };
  LineBytes found{0, 0, 0};
  for (std::size_t i = 0; i < kLineBlock; i += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
    const __m128i crs = _mm_cmpeq_epi8(bytes, cr);
    const __m128i ends =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), crs),
                     _mm_cmpeq_epi8(bytes, zero));
    found.ends |= bits(ends) << i;
    found.ats |= bits(_mm_cmpeq_epi8(bytes, at)) << i;
    found.crs |= bits(crs) << i;
  }
  return found;
}
#else
LineBytes LineBytesOf(const char* block, std::size_t size) {
  return LineBytesOfPortable(block, size);
}
#endif

bool BeginsBinary(const char* text, std::size_t size) {
  // An empty text may lie nowhere.
  return size > 0 &&
         std::memchr(text, '\0', std::min(size, kBinaryProbeSize)) != nullptr;
}

}  // namespace core::internal
