#ifndef DOMAINSAMMLER_TESTS_SUPPORT_IDNA_ORACLE_H_
#define DOMAINSAMMLER_TESTS_SUPPORT_IDNA_ORACLE_H_

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

// ICU as the oracle of the one form of a domain, for the tests and the
// fuzzer on Linux: none of it calls the code it checks.
namespace test {

// ICU's UTS #46 processing, non-transitional, with the joiner rule and
// ASCII's letters, digits and hyphens.
class IcuIdna {
 public:
  IcuIdna() {
    UErrorCode error = U_ZERO_ERROR;
    idna_.reset(uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_UNICODE |
                                    UIDNA_NONTRANSITIONAL_TO_ASCII |
                                    UIDNA_CHECK_CONTEXTJ | UIDNA_USE_STD3_RULES,
                                &error));
    if (U_FAILURE(error)) std::abort();
  }

  // The Unicode form of `name`, also checked in its ASCII form; "" where
  // ICU finds an error.
  std::string Form(const std::string& name) const {
    return Ascii(name).empty() ? "" : Convert(uidna_nameToUnicodeUTF8, name);
  }

  // The ASCII form; "" where ICU finds an error.
  std::string Ascii(const std::string& name) const {
    return Convert(uidna_nameToASCII_UTF8, name);
  }

 private:
  using Conversion = int32_t (*)(const UIDNA*, const char*, int32_t, char*,
                                 int32_t, UIDNAInfo*, UErrorCode*);

  // "--" in a label's third and fourth place is an error only to the old
  // IDNA2003 rule, not to the DNS or to this program.
  std::string Convert(Conversion conversion, const std::string& name) const {
    char out[2048];
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode error = U_ZERO_ERROR;
    const int32_t size =
        conversion(idna_.get(), name.data(), static_cast<int32_t>(name.size()),
                   out, sizeof out, &info, &error);
    const std::uint32_t errors =
        info.errors & ~static_cast<std::uint32_t>(UIDNA_ERROR_HYPHEN_3_4);
    if (U_FAILURE(error) || errors != 0) return "";
    return std::string(out, static_cast<std::size_t>(size));
  }

  struct Close {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
  };
  std::unique_ptr<UIDNA, Close> idna_;
};

// Whether IDNA2008 (RFC 5892, section 2) refuses the code point `c` beyond
// ASCII, by ICU's properties: all but letters, digits and non-enclosing
// marks, and of those the RFC's own exceptions, the ignorable properties
// and blocks, and the conjoining Hangul jamo.
inline bool Idna2008Refuses(UChar32 c) {
  if (c < 0x80) return false;
  constexpr UChar32 kRefused[] = {0x0640, 0x07FA, 0x302E, 0x302F, 0x3031,
                                  0x3032, 0x3033, 0x3034, 0x3035, 0x303B};
  constexpr std::uint32_t kLetterDigits =
      U_GC_LL_MASK | U_GC_LU_MASK | U_GC_LO_MASK | U_GC_ND_MASK | U_GC_LM_MASK |
      U_GC_MN_MASK | U_GC_MC_MASK;
  const int32_t block = ublock_getCode(c);
  const int32_t jamo = u_getIntPropertyValue(c, UCHAR_HANGUL_SYLLABLE_TYPE);
  return (U_MASK(u_charType(c)) & kLetterDigits) == 0 ||
         std::find(std::begin(kRefused), std::end(kRefused), c) !=
             std::end(kRefused) ||
         u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) ||
         u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT) ||
         block == UBLOCK_COMBINING_MARKS_FOR_SYMBOLS ||
         block == UBLOCK_MUSICAL_SYMBOLS ||
         block == UBLOCK_ANCIENT_GREEK_MUSICAL_NOTATION ||
         jamo == U_HST_LEADING_JAMO || jamo == U_HST_VOWEL_JAMO ||
         jamo == U_HST_TRAILING_JAMO;
}

// Whether the UTF-8 `form` holds a code point that IDNA2008 refuses.
inline bool HasRefused(const std::string& form) {
  for (int32_t at = 0; at < static_cast<int32_t>(form.size());) {
    UChar32 c;
    U8_NEXT(form.data(), at, static_cast<int32_t>(form.size()), c);
    if (Idna2008Refuses(c)) return true;
  }
  return false;
}

}  // namespace test

#endif  // DOMAINSAMMLER_TESTS_SUPPORT_IDNA_ORACLE_H_
