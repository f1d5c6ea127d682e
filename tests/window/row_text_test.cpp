/*
 * These tests pin down how the window turns raw row bytes into UTF-8 text, how counts and progress
 * read in German, and which row typed letters select. Each test builds its own input and compares
 * exact results, so no state passes from one to another. The byte literals matter: most cases
 * differ only in their last byte or in their length.
 */
#include "core/row_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/string_lists.h"
#include "window/row_search.h"
#include "window/texts.h"

namespace window {
namespace {

using core::AppendWholeRowText;
using core::RowText;

const std::string kReplacement = "\xEF\xBF\xBD";
const std::string kEllipsis = "\xE2\x80\xA6";

// Every byte shows: a row that is not wholly UTF-8 reads as Windows-1252,
// and a cut one marks where it was cut.
TEST(RowTextTest, RowsReadWhole) {
  // One more byte brings this to 255, the cut length used below, so a trailing \xC3 is half a
  // character sitting exactly at the cut.
  const std::string a254(254, 'a');
  const struct {
    const char* row;
    std::string bytes;
    // The length at which a row was cut, 0 for none. It decides how an incomplete last character
    // reads: 254 letters and \xC3 end in the replacement character with 255, but in Windows-1252
    // "Ã" with 0. A shorter row such as "x@dom\xE4" is Windows-1252 even with 255.
    std::size_t cut_length;
    std::string shown;
  } cases[] = {
      {"utf-8", "J\xC3\xBCrgen@m\xC3\xBCller.de", 0,
       "J\xC3\xBCrgen@m\xC3\xBCller.de"},
      {"windows-1252", "\xE4\xF6\xFC@\xDF.de\x80\x81", 0,
       "\xC3\xA4\xC3\xB6\xC3\xBC@\xC3\x9F.de\xE2\x82\xAC\xC2\x81"},
      {"last byte ß", "info@gruss.de Gru\xDF", 0, "info@gruss.de Gru\xC3\x9F"},
      {"last byte ä", "x@dom\xE4", 255, "x@dom\xC3\xA4"},
      {"domain cut inside ü", a254 + "\xC3", 255, a254 + kReplacement},
      {"domain cut inside €", std::string(253, 'a') + "\xE2\x82", 255,
       std::string(253, 'a') + kReplacement},
      {"address line of that length", a254 + "\xC3", 0, a254 + "\xC3\x83"},
      {"windows-1252 domain of that length",
       "\xE4" + std::string(253, 'a') + "\xDF", 255,
       "\xC3\xA4" + std::string(253, 'a') + "\xC3\x9F"},
      {"long row", std::string(5000, 'x'), 0,
       std::string(4096, 'x') + kEllipsis},
      {"long row cut inside ü", std::string(4095, 'x') + "\xC3\xBC", 0,
       std::string(4095, 'x') + kEllipsis},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RowText(c.bytes, c.cut_length), c.shown) << c.row;
  }
  std::string whole;
  // The 4096-byte limit with its ellipsis belongs to RowText alone; here all 5000 bytes must
  // arrive.
  AppendWholeRowText(std::string(5000, 'x'), 0, whole);
  EXPECT_EQ(whole, std::string(5000, 'x'));
}

TEST(TextsTest, CountsAndProgressReadGerman) {
  EXPECT_EQ(CountText(0, "Adresse", "Adressen"), "0 Adressen");
  EXPECT_EQ(CountText(1, "Domain", "Domains"), "1 Domain");
  EXPECT_EQ(CountText(1266790, "Domain", "Domains"), "1.266.790 Domains");
  EXPECT_EQ(ProgressText(ProgressUnit::kLines, 1234, 5678),
            "1.234 von 5.678 Zeilen");
  // A total of 0 means the end is unknown, so only the amount read is named.
  EXPECT_EQ(ProgressText(ProgressUnit::kBytes, 500, 0), "500 Byte gelesen");
  // A megabyte is 1,048,576 bytes here: 12,900,000 / 1,048,576 is about 12.3.
  EXPECT_EQ(ProgressText(ProgressUnit::kBytes, 12900000, 0), "12,3 MB gelesen");
  EXPECT_EQ(ProgressText(ProgressUnit::kNone, 1, 2), "");
}

// Typed letters find the first row that starts with them; in the sorted
// domains by bisection, staying among the rows with the prefix.
TEST(RowSearchTest, TypedPrefixFindsRows) {
  // Sorted, the rows are alpha, beta, mitte, mu, zeta, so "m" matches rows 2 and 3; from row 4 the
  // search wraps round to 2.
  const core::StringList domains =
      test::ListOf({"zeta.de", "beta.de", "mu.de", "mitte.de", "alpha.de"},
                   core::StringList::Order::kSorted);
  const core::StringList addresses = test::ListOf({"a@x", "B@y", "b@z"});
  const struct {
    const core::StringList& list;
    const char* typed;
    // The search includes this row itself: "b@" from 2 stays at 2, and an empty prefix stays where
    // it is.
    std::size_t from;
    std::optional<std::size_t> row;
  } cases[] = {
      {domains, "mi", 0, 2},   {domains, "M", 0, 2},   {domains, "m", 3, 3},
      {domains, "m", 4, 2},    {domains, "q", 0, {}},  {addresses, "b", 0, 1},
      {addresses, "b@", 2, 2}, {addresses, "a", 1, 0}, {addresses, "", 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RowStartingWith(c.list, c.typed, c.from), c.row)
        << c.typed << " from " << c.from;
  }
}

}  // namespace
}  // namespace window
