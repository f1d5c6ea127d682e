#include "core/internal/collect/domain_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/internal/base/punycode.h"
#include "core/internal/base/utf8.h"

#ifdef DOMAINSAMMLER_TEST_ICU
#include <fstream>
#include <iostream>

#include "tests/support/idna_oracle.h"
#endif

namespace core::internal {
namespace {

// Spellings of domains as lists hold them, each with its one form and its
// ASCII form ("" where it is no domain). The answers are ICU's UTS #46
// processing (non-transitional, with the joiner rule and the DNS limits);
// on Linux the ICU test below asks ICU again, so that the Windows build,
// which has no ICU, checks the same answers.
struct Spelling {
  const char* what;
  std::string text;
  std::string form;
  std::string ascii;
  // UTS #46 keeps emoji and drops U+FEFF; both end a domain here.
  bool unlike_icu = false;
};

// 一二三四五六七八九十 three times: 90 bytes in UTF-8, 58 in ASCII form.
constexpr char kCjk30[] =
    "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94"
    "\xE5\x85\xAD\xE4\xB8\x83\xE5\x85\xAB\xE4\xB9\x9D\xE5\x8D\x81"
    "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94"
    "\xE5\x85\xAD\xE4\xB8\x83\xE5\x85\xAB\xE4\xB9\x9D\xE5\x8D\x81"
    "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94"
    "\xE5\x85\xAD\xE4\xB8\x83\xE5\x85\xAB\xE4\xB9\x9D\xE5\x8D\x81";

const Spelling kSpellings[] = {
    {"composed umlaut", "m\xC3\xBCller.de", "m\xC3\xBCller.de",
     "xn--mller-kva.de"},
    {"decomposed umlaut", "mu\xCC\x88ller.de", "m\xC3\xBCller.de",
     "xn--mller-kva.de"},
    {"ASCII form", "xn--mller-kva.de", "m\xC3\xBCller.de", "xn--mller-kva.de"},
    {"ASCII form in capitals", "XN--MLLER-KVA.DE", "m\xC3\xBCller.de",
     "xn--mller-kva.de"},
    {"capitals", "M\xC3\x9CLLER.DE", "m\xC3\xBCller.de", "xn--mller-kva.de"},
    {"capital sharp s",
     "STRA\xE1\xBA\x9E"
     "E.de",
     "strasse.de", "strasse.de"},
    {"sharp s kept",
     "stra\xC3\x9F"
     "e.de",
     "stra\xC3\x9F"
     "e.de",
     "xn--strae-oqa.de"},
    {"Turkish dotted capital I", "\xC4\xB0stanbul.com.tr",
     "i\xCC\x87stanbul.com.tr", "xn--istanbul-o0e.com.tr"},
    {"Turkish dotless i", "\xC4\xB1sparta.com.tr", "\xC4\xB1sparta.com.tr",
     "xn--sparta-o9a.com.tr"},
    {"Greek capitals", "\xCE\xA3\xCE\x91\xCE\xA3.gr",
     "\xCF\x83\xCE\xB1\xCF\x83.gr", "xn--mxa9ab.gr"},
    {"Greek final sigma kept", "\xCF\x83\xCE\xB1\xCF\x82.gr",
     "\xCF\x83\xCE\xB1\xCF\x82.gr", "xn--mxa8ab.gr"},
    {"fullwidth letters",
     "\xEF\xBD\x86\xEF\xBD\x89\xEF\xBD\x92\xEF\xBD\x8D\xEF\xBD\x81.de",
     "firma.de", "firma.de"},
    {"ideographic full stop",
     "firma\xE3\x80\x82"
     "de",
     "firma.de", "firma.de"},
    {"long s",
     "\xC5\xBF"
     "ee.de",
     "see.de", "see.de"},
    {"Romanian comma below", "\xC8\x98\xC8\x9A.ro", "\xC8\x99\xC8\x9B.ro",
     "xn--ylae.ro"},
    {"Vietnamese", "\xE1\xBA\xA0N.vn", "\xE1\xBA\xA1n.vn", "xn--n-0um.vn"},
    {"Ukrainian ghe with upturn", "\xD2\x90.ua", "\xD2\x91.ua", "xn--03a.ua"},
    {"Armenian", "\xD4\xB1.am", "\xD5\xA1.am", "xn--y9a.am"},
    {"a joiner between letters", "fir\xE2\x80\x8Dma.de", "", ""},
    {"a joiner after a virama", "\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D.in",
     "\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D.in", "xn--11b6iy14e.in"},
    {"an emoji", "firma\xF0\x9F\x98\x80.de", "", "", true},
    {"a byte-order mark", "firma\xEF\xBB\xBF.de", "", "", true},
    {"30 CJK characters", std::string(kCjk30) + ".cn",
     std::string(kCjk30) + ".cn",
     "xn--4gqaakbb1bcc94fdad41deae3jff619kgag2ahh108iiai609wjaj.cn"},
    {"invalid Punycode", "xn--abc.de", "", ""},
    {"Punycode of ASCII", "xn--abc-.de", "", ""},
    {"Punycode of a capital", "xn--mller-2pa.de", "", ""},
    {"a leading combining mark",
     "\xCC\x88"
     "a.de",
     "", ""},
    {"a hyphen at an end", "firma-.de", "", ""},
    {"an empty label", "firma..de", "", ""},
    {"a 64-byte label", std::string(64, 'a') + ".de", "", ""},
    {"Windows-1252", "M\xDCLLER.de", "m\xC3\xBCller.de", "xn--mller-kva.de"},
};

TEST(DomainFormTest, EverySpellingGivesOneForm) {
  for (const Spelling& s : kSpellings) {
    const std::optional<std::string> form = DomainFormOfText(s.text);
    EXPECT_EQ(form.value_or(""), s.form) << s.what;
    if (form) {
      EXPECT_EQ(AsciiForm(*form), s.ascii) << s.what;
      EXPECT_EQ(DomainFormOfText(s.ascii), form) << s.what;
    }
  }
}

// RFC 3492, section 7.1: its own samples.
TEST(DomainFormTest, PunycodeOfTheRfcSamples) {
  const struct {
    std::u32string label;
    std::string ascii;
  } samples[] = {
      {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648"
       U"\u0634\u0639\u0631\u0628\u064A\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587",
       "ihqwcrb4cv8a8dqg056pqjye"},
      {U"\u0050\u0072\u006F\u010D\u0070\u0072\u006F\u0073\u0074\u011B\u006E"
       U"\u0065\u006D\u006C\u0075\u0076\u00ED\u010D\u0065\u0073\u006B\u0079",
       "Proprostnemluvesky-uyb24dma41a"},
      {U"\u3072\u3068\u3064\u5C4B\u6839\u306E\u4E0B\u0032",
       "2-u9tlzr9756bt3uc0v"},
      {U"\u0033\u5E74\u0042\u7D44\u91D1\u516B\u5148\u751F",
       "3B-ww4c5e180e575a65lsy2b"},
  };
  for (const auto& sample : samples) {
    std::string lower;
    for (const char c : sample.ascii) {
      lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    std::u32string folded;
    for (const char32_t c : sample.label) {
      folded += c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    EXPECT_EQ(EncodePunycode(folded), lower) << sample.ascii;
    EXPECT_EQ(DecodePunycode(sample.ascii), sample.label) << sample.ascii;
  }
  EXPECT_EQ(DecodePunycode("99999999999"), std::nullopt);  // overflows
  EXPECT_EQ(DecodePunycode("a-\xC3\xBC"), std::nullopt);
}

#ifdef DOMAINSAMMLER_TEST_ICU

using test::IcuIdna;
using test::Idna2008Refuses;

TEST(DomainFormIcuTest, SpellingsAreIcusAnswers) {
  const IcuIdna icu;
  for (const Spelling& s : kSpellings) {
    if (s.unlike_icu || s.what == std::string("Windows-1252")) continue;
    EXPECT_EQ(icu.Form(s.text), s.form) << s.what;
    if (!s.form.empty()) {
      EXPECT_EQ(icu.Ascii(s.text), s.ascii) << s.what;
    }
  }
}

// Each code point between two letters: kept, mapped or refused as ICU does
// it; but UTS #46 keeps some code points that IDNA2008 refuses (symbols,
// punctuation, enclosing marks, conjoining Hangul jamo, the RFC's
// ignorable blocks), and drops some invisible ones: those end a domain here.
TEST(DomainFormIcuTest, EveryCodePointAsIcuHasIt) {
  const IcuIdna icu;
  std::size_t compared = 0;
  std::size_t refused = 0;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string utf8 = "a";
    AppendUtf8(c, utf8);
    utf8 += "b.de";
    const std::string ours = DomainFormOfText(utf8).value_or("");
    const std::string theirs = icu.Form(utf8);
    ++compared;
    if (ours == theirs) continue;
    // What UTS #46 maps to nothing ends a domain here, as U+FEFF does.
    if (ours.empty() &&
        (theirs == "ab.de" || Idna2008Refuses(c) || test::HasRefused(theirs))) {
      ++refused;
      continue;
    }
    ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << ": \""
                  << ours << "\", ICU \"" << theirs << "\"";
  }
  std::cout << compared << " code points compared with ICU; " << refused
            << " that UTS #46 keeps or drops end a domain\n";
}

// Every rule of the Public Suffix List, in its own form, in capitals, and
// in ICU's ASCII form.
TEST(DomainFormIcuTest, EveryPublicSuffixAsIcuHasIt) {
  const IcuIdna icu;
  std::ifstream list("/usr/share/publicsuffix/public_suffix_list.dat");
  ASSERT_TRUE(list) << "install Debian's publicsuffix";
  std::size_t compared = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line.starts_with("//")) continue;
    std::string rule = line.substr(line.find_first_not_of("!*."));
    std::string upper;
    for (const char c : rule) {
      upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    for (const std::string& name : {rule, upper, icu.Ascii(rule)}) {
      if (name.empty()) continue;
      EXPECT_EQ(DomainFormOfText(name).value_or(""), icu.Form(name)) << name;
      ++compared;
    }
    const std::optional<std::string> form = DomainFormOfText(rule);
    if (form) EXPECT_EQ(AsciiForm(*form), icu.Ascii(rule)) << rule;
  }
  std::cout << compared
            << " names of the Public Suffix List compared with ICU\n";
}

#endif  // DOMAINSAMMLER_TEST_ICU

}  // namespace
}  // namespace core::internal
