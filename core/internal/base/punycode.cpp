/*
 * Converts labels between code points and Punycode. The ASCII characters come first, then one
 * number in base-36 digits for each other character, which says how many insertion places to pass
 * before it goes in. Decoder and encoder step through the same n, delta and bias with Adapt() and
 * Threshold(), so a change to either helper changes both directions.
 */
#include "core/internal/base/punycode.h"

#include <cstdint>
#include <limits>

namespace core::internal {
namespace {

// The parameters of RFC 3492, section 5.
constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr char32_t kInitialN = 0x80;
constexpr std::uint32_t kMaxInt = std::numeric_limits<std::uint32_t>::max();

// Fits the bias to the size of the last delta, so that the next one takes few digits. `points`
// counts the characters including the new one and is never 0. A first delta of 7000 with one point
// gives 10 + 10 = 20, below the loop's limit of 455, and so a bias of 36 * 20 / 58 = 12.
std::uint32_t Adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// A digit below this value ends its number. With the initial bias of 72 the places k = 36 and 72
// give 1, and 108 gives 26.
std::uint32_t Threshold(std::uint32_t k, std::uint32_t bias) {
  if (k <= bias) return kTMin;
  if (k >= bias + kTMax) return kTMax;
  return k - bias;
}

// The value of a Punycode digit; kBase for a byte that is none.
std::uint32_t DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0') + 26;
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  return kBase;
}

char DigitOf(std::uint32_t value) {
  return static_cast<char>(value < 26 ? 'a' + value : '0' + (value - 26));
}

}  // namespace

std::optional<std::u32string> DecodePunycode(std::string_view ascii) {
  std::u32string out;
  // The last "-" is the delimiter, since earlier ones belong to the ASCII part; without one,
  // everything is digits.
  const std::size_t delimiter = ascii.rfind('-');
  std::size_t in = 0;
  if (delimiter != std::string_view::npos) {
    for (const char c : ascii.substr(0, delimiter)) {
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
      out += static_cast<char32_t>(c);
    }
    in = delimiter + 1;
  }
  char32_t n = kInitialN;
  std::uint32_t i = 0;
  std::uint32_t bias = kInitialBias;
  while (in < ascii.size()) {
    const std::uint32_t old_i = i;
    std::uint32_t weight = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= ascii.size()) return std::nullopt;
      const std::uint32_t digit = DigitValue(ascii[in++]);
      // Tested by division before the sum is made, so that i cannot wrap around.
      if (digit >= kBase || digit > (kMaxInt - i) / weight) return std::nullopt;
      i += digit * weight;
      const std::uint32_t t = Threshold(k, bias);
      if (digit < t) break;
      if (weight > kMaxInt / (kBase - t)) return std::nullopt;
      weight *= kBase - t;
    }
    const auto points = static_cast<std::uint32_t>(out.size() + 1);
    bias = Adapt(i - old_i, points, old_i == 0);
    // The quotient is the number of code points passed, the remainder the place to insert at: with
    // 4 points, i = 10 raises n by 2 and inserts at index 2.
    if (i / points > 0x10FFFF - n) return std::nullopt;
    n += i / points;
    i %= points;
    if (n < kInitialN || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    out.insert(out.begin() + i, n);
    ++i;
  }
  return out;
}

std::string EncodePunycode(std::u32string_view label) {
  std::string out;
  for (const char32_t c : label) {
    if (c < 0x80) out += static_cast<char>(c);
  }
  const std::size_t basic = out.size();
  if (basic != 0) out += '-';
  char32_t n = kInitialN;
  std::uint32_t delta = 0;
  std::uint32_t bias = kInitialBias;
  for (std::size_t handled = basic; handled < label.size();) {
    char32_t next = 0x10FFFF;
    for (const char32_t c : label) {
      if (c >= n && c < next) next = c;
    }
    // Passing one code point costs a step for each insertion place, of which there are handled +
    // 1. For "ü" alone this gives (0xFC - 0x80) * 1 = 124, written as "tda": 19 + 3 * 35 + 0.
    delta += (next - n) * static_cast<std::uint32_t>(handled + 1);
    n = next;
    for (const char32_t c : label) {
      // A smaller character is already in the decoder's text, so its place has to be passed as
      // well.
      if (c < n) ++delta;
      if (c != n) continue;
      std::uint32_t q = delta;
      for (std::uint32_t k = kBase;; k += kBase) {
        const std::uint32_t t = Threshold(k, bias);
        if (q < t) break;
        out += DigitOf(t + (q - t) % (kBase - t));
        q = (q - t) / (kBase - t);
      }
      out += DigitOf(q);
      bias = Adapt(delta, static_cast<std::uint32_t>(handled + 1),
                   handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

}  // namespace core::internal
