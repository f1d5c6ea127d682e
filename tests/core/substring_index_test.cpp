/*
 * Holds the index built over a text to std::string::find on that text: for a needle, Contains must
 * say whether it occurs anywhere. Fixed needles, random texts and a text of all byte values are
 * tried.
 */
#include "core/internal/collect/substring_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace core::internal {
namespace {

TEST(SubstringIndexTest, AnswersLikeFind) {
  const std::string text = "example.com gmx.de web.de";
  const SubstringIndex index(text);
  for (const char* needle :
       {"", "de", "gmx.de", "de web", "example.com gmx.de web.de", "x.c",
        "GMX.DE", "gmx.de web.de ", "web.dex", "com.", "aaa"}) {
    EXPECT_EQ(index.Contains(needle), text.find(needle) != std::string::npos)
        << needle;
  }
}

// Small alphabets make many repeated substrings, which is where suffix
// automata go wrong (clones, links).
TEST(SubstringIndexTest, MatchesFindOnRandomTexts) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    const int alphabet = 1 + round % 4;
    std::uniform_int_distribution<int> letter(0, alphabet - 1);
    // Lengths run from 0 to 59, so rounds 0, 60, 120 and 180 index an empty text. With an alphabet
    // of one letter the text is a plain run of a.
    std::string text(round % 60, '\0');
    for (char& c : text) c = static_cast<char>('a' + letter(random));
    const SubstringIndex index(text);
    for (int query = 0; query < 50; ++query) {
      std::string needle(query % 8, '\0');
      for (char& c : needle) c = static_cast<char>('a' + letter(random));
      ASSERT_EQ(index.Contains(needle), text.find(needle) != std::string::npos)
          << "text=" << text << " needle=" << needle;
    }
  }
}

TEST(SubstringIndexTest, HandlesEveryByteValue) {
  std::string text;
  for (int byte = 255; byte >= 0; --byte) text += static_cast<char>(byte);
  const SubstringIndex index(text);
  // The length is given because the needle ends in NUL. The text falls from 0xFF to 0x00 with each
  // value once, so 01 00 occurs and the rising pair FE FF does not.
  EXPECT_TRUE(index.Contains(std::string("\x01\x00", 2)));
  EXPECT_TRUE(index.Contains("\xFF\xFE"));
  EXPECT_FALSE(index.Contains("\xFE\xFF"));
}

}  // namespace
}  // namespace core::internal
