/*
 * Finds the next line end, NUL or wanted "@" by testing whole blocks at once where SSE2 is there.
 * Fewer than sixteen bytes at the end go to the byte loop, so nothing at or past `end` is read.
 */
#include "core/internal/byte_scan.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core::internal {
namespace {

bool IsNeedle(char byte, Needles needles) {
  return byte == '\n' || byte == '\r' || byte == '\0' ||
         (needles.at && byte == '@');
}

}  // namespace

const char* FindLineBytePortable(const char* p, const char* end,
                                 Needles needles) {
  while (p < end && !IsNeedle(*p, needles)) ++p;
  return p;
}

#if defined(__SSE2__)
const char* FindLineByte(const char* p, const char* end, Needles needles) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  // With "@" not wanted, it is compared with LF's value again.
  const __m128i at = _mm_set1_epi8(needles.at ? '@' : '\n');
  for (; end - p >= 16; p += 16) {
    // The unaligned load lets `p` start anywhere.
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i found = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)),
        _mm_or_si128(_mm_cmpeq_epi8(block, zero), _mm_cmpeq_epi8(block, at)));
    // Bit i is set when byte i matched, so the lowest set bit is the first match: for "ab\r\n" and
    // twelve letters the mask is 0b1100, giving p + 2.
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found));
    if (mask != 0) return p + std::countr_zero(mask);
  }
  return FindLineBytePortable(p, end, needles);
}
#else
const char* FindLineByte(const char* p, const char* end, Needles needles) {
  return FindLineBytePortable(p, end, needles);
}
#endif

}  // namespace core::internal
