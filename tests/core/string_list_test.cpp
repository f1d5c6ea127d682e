/*
 * Checks the list in both its orders: as added, where entries stay in the order of their coming,
 * and sorted, where reads see unsigned byte order whatever was added in between. Duplicates and
 * empty entries count as entries in both. Further tests cover the capacity limit, clearing,
 * entries of several MiB, reading from two threads and moving a list away.
 */
#include "core/string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "tests/support/string_lists.h"

namespace core {
namespace {

using test::Entries;

TEST(StringListTest, AsAddedKeepsOrderAndDuplicates) {
  StringList list;
  for (const char* entry : {"b", "a", "", "b"}) list.Add(entry);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"b", "a", "", "b"}));
  EXPECT_TRUE(list.Contains(""));
  EXPECT_FALSE(list.Contains("c"));
}

TEST(StringListTest, SortedUsesUnsignedByteOrder) {
  StringList list(StringList::Order::kSorted);
  // As a signed char \xE4 would be negative and come before "1"; unsigned it comes last. A prefix
  // goes before its extensions, and "a-" before "a.de" because '-' is 0x2D and '.' is 0x2E.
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
      // Only four byte values, from '`' to 'c', occur, so short entries repeat often. The multiset
      // keeps the repeats, and the sorted list must keep them as well.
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
            // Thrown on so that EXPECT_THROW still sees the Failure after its message was checked.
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
  // "a" sorts before the run of x, so the entry of 3 MiB that was added first now stands at index
  // 1.
  EXPECT_EQ(list[1], big);
  EXPECT_TRUE(list.Contains(big));
}

// Reads must only read: two threads reading at once after a bulk run and
// after single adds is a data race under ThreadSanitizer otherwise.
TEST(StringListTest, SortedListIsReadableFromTwoThreads) {
  StringList addresses;
  for (int i = 0; i < 5000; ++i) {
    // 7919 and 5000 share no factor, so the 5000 domains are all different and come in scrambled
    // order.
    addresses.Add("a@d" + std::to_string(i * 7919 % 5000) + ".de");
  }
  StringList list(StringList::Order::kSorted);
  CollectDomains(addresses, "", list);
  // "0.de" belongs before all collected domains and "zz.de" after them, so the single adds touch
  // both ends of the order.
  list.Add("0.de");
  list.Add("zz.de");
  const std::vector<std::string> expected = Entries(list);
  ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end()));

  auto read_all = [&list] {
    std::vector<std::string> seen = Entries(list);
    for (const std::string& entry : seen) {
      if (!list.Contains(entry)) seen.clear();
    }
    return seen;
  };
  std::vector<std::string> from_thread;
  std::thread reader([&] { from_thread = read_all(); });
  const std::vector<std::string> from_main = read_all();
  // from_thread belongs to the reader until this join; comparing it earlier would be a race of the
  // test's own.
  reader.join();
  EXPECT_EQ(from_main, expected);
  EXPECT_EQ(from_thread, expected);
}

TEST(StringListTest, MovedFromListIsEmptyAndUsable) {
  StringList list(StringList::Order::kSorted);
  list.Add("b");
  StringList taken = std::move(list);
  EXPECT_EQ(list.Count(), 0u);  // NOLINT(bugprone-use-after-move)
  EXPECT_FALSE(list.Contains("b"));
  // The emptied list keeps its sorted order, so "c" and "a" come back as "a", "c", and adding them
  // leaves the taken list as it was.
  list.Add("c");
  list.Add("a");
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Entries(taken), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace core
