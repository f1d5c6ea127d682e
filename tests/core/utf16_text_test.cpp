#include "core/internal/base/utf16_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#ifdef DOMAINSAMMLER_TEST_ICU
#include <unicode/ustring.h>
#endif

namespace core::internal {
namespace {

#ifdef DOMAINSAMMLER_TEST_ICU
// UTF-16 of random code units, lone surrogates among them, read in pieces
// of random size and either byte order, gives what ICU makes of it with
// U+FFFD for each unpaired surrogate.
TEST(Utf16TextTest, GivesWhatIcuGivesForAnyUnits) {
  std::mt19937 random(17);
  // Mostly ASCII and umlauts, often a surrogate, paired or not.
  const auto unit = [&random]() -> char16_t {
    switch (random() % 5) {
      case 0:
        return static_cast<char16_t>(0xD800 + random() % 0x400);
      case 1:
        return static_cast<char16_t>(0xDC00 + random() % 0x400);
      case 2:
        return static_cast<char16_t>(0xE4 + random() % 0x20);
      default:
        return static_cast<char16_t>(0x20 + random() % 0x5F);
    }
  };
  for (int round = 0; round < 500; ++round) {
    std::u16string units(1 + random() % 40, u' ');
    for (char16_t& u : units) u = unit();
    std::string expected(units.size() * 3, '\0');
    int32_t size = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF8WithSub(expected.data(), static_cast<int32_t>(expected.size()),
                       &size, units.data(), static_cast<int32_t>(units.size()),
                       0xFFFD, nullptr, &error);
    ASSERT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    expected.resize(static_cast<std::size_t>(size));
    for (const bool big_endian : {false, true}) {
      std::string bytes;
      for (const char16_t u : units) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
      }
      Utf16ToUtf8 converter(big_endian);
      std::string got;
      for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t piece =
            std::min<std::size_t>(1 + random() % 7, bytes.size() - at);
        converter.Convert(bytes.data() + at, bytes.data() + at + piece, got);
        at += piece;
      }
      converter.Finish(got);
      EXPECT_EQ(got, expected)
          << "round " << round << ", big endian " << big_endian;
    }
  }
}
#endif

// Without an oracle: a pair makes one code point, and a lone surrogate or
// a byte left over at the end makes one U+FFFD.
TEST(Utf16TextTest, PairsJoinAndWhatIsCutIsMarked) {
  const struct {
    std::string bytes;  // little endian
    std::string utf8;
  } cases[] = {
      {std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
      {std::string("\x3D\xD8", 2), "\xEF\xBF\xBD"},
      {std::string("\x41\x00\x42", 3), "A\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    Utf16ToUtf8 converter(false);
    std::string got;
    converter.Convert(c.bytes.data(), c.bytes.data() + c.bytes.size(), got);
    converter.Finish(got);
    EXPECT_EQ(got, c.utf8);
  }
}

}  // namespace
}  // namespace core::internal
