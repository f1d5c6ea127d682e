#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_UNICODE_DATA_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_UNICODE_DATA_H_

#include <cstdint>
#include <string_view>

// The Unicode data that domain names need, generated at build time from the
// Unicode Character Database (core/generators/unicode_tables.py): the same tables
// on every system.
namespace core::internal::unicode {

// The bits of PropertiesOf().
inline constexpr std::uint8_t kValid = 1;   // stands in a label as it is
inline constexpr std::uint8_t kMapped = 2;  // stands in one as MappingOf()
inline constexpr std::uint8_t kWord = 4;    // a letter, mark or digit
inline constexpr std::uint8_t kMark = 8;    // a combining mark
inline constexpr int kJoiningShift = 4;     // the joining type's bits
// A starter that NFC keeps as it stands wherever it is (NFC_QC=Yes): text
// of these alone is in NFC.
inline constexpr std::uint8_t kNfcStarter = 128;
enum Joining : std::uint8_t {  // 3 bits
  kJoiningNone,
  kJoiningLeft,
  kJoiningDual,
  kJoiningRight,
  kJoiningTransparent
};

// What `code` is to a domain name: valid (IDNA2008's PVALID, CONTEXTJ and
// CONTEXTO, and the deviations that UTS #46 keeps) or mapped by UTS #46
// onto valid code points; neither for symbols, punctuation, spaces, format
// characters and unassigned code points, which end a domain.
std::uint8_t PropertiesOf(char32_t code);

inline Joining JoiningOf(char32_t code) {
  return static_cast<Joining>((PropertiesOf(code) >> kJoiningShift) & 7);
}

// The non-transitional UTS #46 mapping of a kMapped code point: case
// folded and compatibility mapped; "." for the ideographic full stops.
std::u32string_view MappingOf(char32_t code);

// The full canonical decomposition of `code`; empty where it has none.
// Hangul syllables are left to the algorithm of the standard.
std::u32string_view DecompositionOf(char32_t code);

// The primary composite of `first` and `second`; 0 where there is none.
char32_t CompositionOf(char32_t first, char32_t second);

std::uint8_t CombiningClassOf(char32_t code);

}  // namespace core::internal::unicode

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_UNICODE_DATA_H_
