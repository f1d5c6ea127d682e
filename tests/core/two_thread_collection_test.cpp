/*
 * Checks that collecting with a helper thread gives what one thread gives, both from a loaded list
 * and from a stream. Collect hides the difference between the two paths, and a TwoThreadRule sets
 * the thresholds, the piece size and how the helper starts, so that small texts reach the
 * two-thread code and a helper can be made to fail. Results are compared with a set of expected
 * domains or with a one-thread run. The arena that holds entries is tested first, by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/internal/collect/stream_collection.h"
#include "core/internal/collect/text_collection.h"
#include "core/internal/collect/two_thread_scan.h"
#include "core/internal/io/file_io.h"
#include "core/internal/io/unique_file.h"
#include "core/internal/store/entry_arena.h"
#include "core/line_files.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

namespace core {
namespace {

using internal::HelperThread;
using internal::TwoThreadRule;
using test::Entries;
using test::Lines;

TEST(EntryArenaTest, VisitsEveryEntryAddedSinceAMark) {
  internal::EntryArena arena;
  std::mt19937 random(3);
  Lines added;
  std::vector<internal::EntryArena::Mark> marks;
  std::vector<std::size_t> marked_at;
  // About 14 MiB of records, and one entry larger than a chunk among them.
  for (std::size_t i = 0; i < 600'000; ++i) {
    // The mark is taken before the entry is added, so a visit from it begins with entry i. Marks
    // fall at 0, 150,001, 300,002 and 450,003; the large entry 300,000 is thus visited from the
    // first two and skipped from the others.
    if (i % 150'001 == 0) {
      marks.push_back(arena.End());
      marked_at.push_back(i);
    }
    std::string entry = i == 300'000 ? std::string(5 << 20, 'x')
                                     : std::string(random() % 40, 'a');
    // The last letter follows i, so that neighbours of equal length still differ and a skipped or
    // repeated entry is noticed.
    if (!entry.empty()) entry.back() = static_cast<char>('a' + i % 26);
    arena.Add(entry);
    added.push_back(std::move(entry));
  }
  for (std::size_t m = 0; m < marks.size(); ++m) {
    Lines visited;
    arena.ForEachSince(marks[m], [&](std::uint32_t position) {
      visited.emplace_back(arena.At(position));
    });
    EXPECT_EQ(visited, Lines(added.begin() + marked_at[m], added.end()))
        << "since entry " << marked_at[m];
  }
}

// A file of `count` lines: distinct domains, the case mixed, every seventh
// line at "GMX.de", which the exceptions "gmx.de" leave out, and some lines
// without an address.
std::string AddressText(std::size_t count, std::set<std::string>* domains) {
  std::mt19937 random(11);
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string domain =
        i % 7 == 0 ? "GMX.de"
                   : "Host" + std::to_string(random() % 1'000'000) + "-" +
                         std::to_string(i) + ".Example.org";
    text += "someone" + std::to_string(i) + "@" + domain +
            (i % 3 == 0 ? "\r\n" : "\n");
    if (i % 5 == 0) text += "a line without an address\n";
    std::string folded = domain;
    for (char& c : folded) c = static_cast<char>(std::tolower(c));
    if (i % 7 != 0) domains->insert(folded);
  }
  return text;
}

// One run over the same text: through a loaded list, or a stream read
// rule.piece bytes at a time.
enum class Path { kLoaded, kStreamed };

// Runs one collection into result along the given path. A Failure passes through to the caller,
// and whatever was added before it stays in result for the test to look at.
void Collect(Path path, const std::string& text, StringList& result,
             const TwoThreadRule& rule, const CollectOptions& options = {}) {
  if (path == Path::kLoaded) {
    StringList addresses;
    LoadLinesFromText(addresses, text);
    internal::CollectFromList(addresses, "gmx.de", result, {}, rule, options);
    return;
  }
  static const test::TempDir dir;
  const std::string file_name = dir.File("addresses.txt");
  test::WriteBytes(file_name, text);
  const internal::UniqueFile file = internal::OpenForReading(file_name);
  // ASSERT_TRUE returns from the function it stands in, which is why Collect returns void.
  ASSERT_TRUE(file.valid());
  internal::CollectFromDescriptor(file.get(), "x", "gmx.de", result, rule.piece,
                                  rule, options);
}

class TwoThreadCollectionTest : public testing::TestWithParam<Path> {};

// Each TEST_P below runs once per path. The names become part of the test names, where GoogleTest
// accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothPaths, TwoThreadCollectionTest,
                         testing::Values(Path::kLoaded, Path::kStreamed),
                         [](const testing::TestParamInfo<Path>& info) {
                           return info.param == Path::kLoaded ? "Loaded"
                                                              : "Streamed";
                         });

// Each shard of the result fills several chunks of its arena.
TEST_P(TwoThreadCollectionTest, ShardsOfManyChunksKeepEveryDomain) {
  std::set<std::string> model;
  const std::string text = AddressText(800'000, &model);
  StringList result(StringList::Order::kSorted);
  Collect(GetParam(), text, result, {});
  EXPECT_EQ(Entries(result), Lines(model.begin(), model.end()));
}

TEST_P(TwoThreadCollectionTest, HelperThatCannotStartLeavesItToOneThread) {
  std::set<std::string> model;
  const std::string text = AddressText(20'000, &model);
  int starts = 0;
  // With these thresholds even this small text asks for a helper.
  TwoThreadRule rule{.least_text = 0, .least_chunk = 1, .piece = 4096};
  rule.start_helper = [&]() -> std::unique_ptr<HelperThread> {
    ++starts;
    throw std::system_error(
        std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  StringList result(StringList::Order::kSorted);
  Collect(GetParam(), text, result, rule);
  // One failed start is enough: the run does not try again for later pieces, and the calling
  // thread still adds every domain.
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(Entries(result), Lines(model.begin(), model.end()));
}

TEST_P(TwoThreadCollectionTest, HelperFailureEndsTheRunKeepingWhatWasAdded) {
  std::set<std::string> model;
  const std::string text = AddressText(20'000, &model);
  TwoThreadRule rule{.least_text = 0, .least_chunk = 1, .piece = 4096};
  rule.start_helper = [] {
    // The count is shared through a pointer because std::function may copy the lambda, and all
    // copies must count the same jobs.
    auto jobs = std::make_shared<int>(0);
    return std::make_unique<HelperThread>(
        [jobs](const std::function<void()>& job) {
          // Jobs one to four run as usual; the fifth throws before its work is done. The exception
          // arises on the helper, yet the caller must receive it as the out-of-memory Failure.
          if (++*jobs == 5) throw std::bad_alloc();
          job();
        });
  };
  StringList result(StringList::Order::kSorted);
  EXPECT_EQ(test::FailureOf([&] { Collect(GetParam(), text, result, rule); }),
            Failure::OutOfMemory().what());
  const Lines kept = Entries(result);
  EXPECT_FALSE(kept.empty());
  // The whole text has 17,142 domains. A run that stops early keeps some of them, still sorted and
  // with nothing that is not in the text.
  EXPECT_LT(kept.size(), model.size());
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  for (const std::string& domain : kept) EXPECT_EQ(model.count(domain), 1u);
}

// Text cut into small pieces at random, with lone CRs, CR LF split between
// pieces, empty domains and a NUL byte that ends the text: two threads add
// what one adds.
TEST_P(TwoThreadCollectionTest, SmallPiecesAddWhatOneThreadAdds) {
  std::mt19937 random(5);
  const std::string alphabet = "ab@\r\n.Z";
  for (int round = 0; round < 40; ++round) {
    std::string text(2000 + random() % 2000, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    if (round % 4 == 0) text[random() % text.size()] = '\0';
    // No text reaches a threshold of SIZE_MAX, so this rule keeps the run on one thread and gives
    // the reference.
    const TwoThreadRule one_thread{.least_text = SIZE_MAX,
                                   .least_chunk = SIZE_MAX};
    const TwoThreadRule two_threads{
        .least_text = 0, .least_chunk = 1, .piece = 1 + random() % 97};
    StringList expected(StringList::Order::kSorted);
    StringList got(StringList::Order::kSorted);
    Collect(GetParam(), text, expected, one_thread);
    Collect(GetParam(), text, got, two_threads);
    EXPECT_EQ(Entries(got), Entries(expected)) << "round " << round;
  }
}

// Grouped, each thread files a domain under the shard of the registrable
// domain it joins as, and the counts add up across both halves.
TEST_P(TwoThreadCollectionTest, GroupingInTwoThreadsAddsWhatOneThreadAdds) {
  std::mt19937 random(7);
  // Host and domain join to 25 names that fall into nine groups. a.b.firma.de joins as firma.de,
  // but a.b.co.uk joins as b.co.uk, since co.uk is a public suffix; co.uk alone stays as it is.
  const char* const hosts[] = {"", "mail.", "vertrieb.", "a.b.", "x.GMX."};
  const char* const domains[] = {"firma.de", "firma.co.uk", "b.github.io",
                                 "co.uk", "gmx.de"};
  std::string text;
  for (int line = 0; line < 20'000; ++line) {
    text += "p" + std::to_string(line) + "@" + hosts[random() % 5] +
            domains[random() % 5] + "\n";
  }
  const TwoThreadRule one_thread{.least_text = SIZE_MAX,
                                 .least_chunk = SIZE_MAX};
  const TwoThreadRule two_threads{
      .least_text = 0, .least_chunk = 1, .piece = 4096};
  const CollectOptions grouped{.group = true};
  StringList expected(StringList::Order::kSorted, StringList::kMaxEntries,
                      StringList::Counting::kTimesMet);
  StringList got(StringList::Order::kSorted, StringList::kMaxEntries,
                 StringList::Counting::kTimesMet);
  Collect(GetParam(), text, expected, one_thread, grouped);
  Collect(GetParam(), text, got, two_threads, grouped);
  // Must hold before the counts are compared, because the loop uses one index for both lists.
  ASSERT_EQ(Entries(got), Entries(expected));
  EXPECT_EQ(Entries(got),
            (Lines{"b.co.uk", "b.github.io", "co.uk", "firma.co.uk", "firma.de",
                   "gmx.co.uk", "gmx.de", "mail.co.uk", "vertrieb.co.uk"}));
  for (std::size_t i = 0; i < got.Count(); ++i) {
    EXPECT_EQ(got.TimesMet(i), expected.TimesMet(i)) << got[i];
  }
}

}  // namespace
}  // namespace core
