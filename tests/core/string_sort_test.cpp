#include "core/internal/store/string_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace core::internal {
namespace {

// `count` strings of up to `max_length` bytes from `alphabet`, each after
// `prefix`.
std::vector<std::string> RandomStrings(std::size_t count,
                                       std::string_view alphabet,
                                       std::size_t max_length,
                                       const std::string& prefix) {
  std::mt19937 random(7);
  std::vector<std::string> strings(count, prefix);
  for (std::string& s : strings) {
    for (std::size_t n = random() % (max_length + 1); n > 0; --n) {
      s += alphabet[random() % alphabet.size()];
    }
  }
  return strings;
}

// The split sort gives the order of std::sort for every shape a list may
// have: empty and equal entries, bytes above 127 and NUL, prefixes shared
// deeper than any split, and sizes on both sides of each threshold, the
// parallel one included.
TEST(StringSortTest, SortsAsStringViewOrders) {
  using namespace std::string_view_literals;
  struct Case {
    std::size_t count;
    std::string_view alphabet;
    std::size_t max_length;
    std::string prefix;
  };
  const Case cases[] = {
      {0, "ab", 3, ""},
      {1, "ab", 3, ""},
      {63, "ab", 3, ""},
      {64, "ab", 3, ""},
      {65, "ab\xFF", 2, ""},
      {5'000, "a\0\x80\xFF-."sv, 6, ""},
      {5'000, "ab", 4, "gemeinsamer-langer-anfang."},
      {200'000, "abcdefghijklmnopqrstuvwxyz.-", 20, ""},
      {200'000, "xy", 30, "m"},
      {200'000, "ab", 12, "gemeinsamer-langer-anfang."},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> strings =
        RandomStrings(c.count, c.alphabet, c.max_length, c.prefix);
    std::vector<std::string_view> sorted(strings.begin(), strings.end());
    std::vector<std::string_view> expected = sorted;
    std::sort(expected.begin(), expected.end());
    SortStrings(sorted);
    ASSERT_EQ(sorted, expected) << c.count << " from " << c.alphabet;
  }
}

// A large list is shared out among threads by buckets, a lone pair too.
TEST(StringSortTest, SortsEveryBucketOfALargeList) {
  std::vector<std::string> strings =
      RandomStrings(100'000, "ab", 10, "gemeinsamer-langer-anfang.");
  strings.insert(strings.begin(), {"zb", "za", "yb", "ya", "yc"});
  std::vector<std::string_view> sorted(strings.begin(), strings.end());
  std::vector<std::string_view> expected = sorted;
  std::sort(expected.begin(), expected.end());
  SortStrings(sorted);
  EXPECT_EQ(sorted, expected);
}

}  // namespace
}  // namespace core::internal
