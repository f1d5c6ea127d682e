#include "core/string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/failure.h"

namespace core {
namespace {

std::vector<std::string> Entries(const StringList& list) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < list.Count(); ++i) entries.emplace_back(list[i]);
  return entries;
}

TEST(StringListTest, AsAddedKeepsOrderAndDuplicates) {
  StringList list;
  for (const char* entry : {"b", "a", "", "b"}) list.Add(entry);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"b", "a", "", "b"}));
  EXPECT_TRUE(list.Contains(""));
  EXPECT_FALSE(list.Contains("c"));
}

TEST(StringListTest, SortedUsesUnsignedByteOrder) {
  StringList list(StringList::Order::kSorted);
  for (const char* entry : {"b", "\xE4", "a.de", "", "a", "B", "a-", "1"}) {
    list.Add(entry);
  }
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"", "1", "B", "a", "a-",
                                                     "a.de", "b", "\xE4"}));
}

// Reads between adds, as a view does, must always see the full order, and
// Contains must agree with a plain set.
TEST(StringListTest, SortedMatchesModelUnderInterleavedReads) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<int> byte(0, 255);
  StringList list(StringList::Order::kSorted);
  std::multiset<std::string> model;
  for (int round = 0; round < 40; ++round) {
    for (int n = 0; n < 300; ++n) {
      std::string entry(length(random), '\0');
      for (char& c : entry) c = static_cast<char>(byte(random) % 4 + 'a' - 1);
      EXPECT_EQ(list.Contains(entry), model.count(entry) > 0) << entry;
      list.Add(entry);
      model.insert(entry);
    }
    ASSERT_EQ(Entries(list),
              std::vector<std::string>(model.begin(), model.end()));
  }
}

TEST(StringListTest, RefusesEntriesBeyondCapacity) {
  for (const auto order :
       {StringList::Order::kAsAdded, StringList::Order::kSorted}) {
    StringList list(order, 2);
    list.Add("a");
    list.Add("b");
    EXPECT_THROW(
        {
          try {
            list.Add("c");
          } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), "Zeile kann nicht eingefügt werden");
            throw;
          }
        },
        Failure);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"a", "b"}));
  }
}

TEST(StringListTest, ClearEmptiesListAndIndex) {
  StringList list(StringList::Order::kSorted);
  list.Add("a");
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(list.Contains("a"));
  list.Add("b");
  EXPECT_EQ(Entries(list), std::vector<std::string>{"b"});
}

TEST(StringListTest, LongEntriesOutgrowArenaChunks) {
  StringList list(StringList::Order::kSorted);
  const std::string big(3 << 20, 'x');
  list.Add(big);
  list.Add("a");
  EXPECT_EQ(list[1], big);
  EXPECT_TRUE(list.Contains(big));
}

}  // namespace
}  // namespace core
