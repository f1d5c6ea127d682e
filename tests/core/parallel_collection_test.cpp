#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
#include "core/internal/base/helper_thread.h"
#include "core/internal/collect/address_collection.h"
#include "core/internal/collect/parallel_scan.h"
#include "core/internal/collect/stream_collection.h"
#include "core/internal/collect/text_collection.h"
#include "core/internal/io/file_io.h"
#include "core/internal/io/unique_file.h"
#include "core/internal/store/entry_arena.h"
#include "core/line_files.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

namespace core {
namespace {

using internal::HelperThread;
using internal::ParallelRule;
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
    if (i % 150'001 == 0) {
      marks.push_back(arena.End());
      marked_at.push_back(i);
    }
    std::string entry = i == 300'000 ? std::string(5 << 20, 'x')
                                     : std::string(random() % 40, 'a');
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

// Every member runs its part, failed or not, before RunAll() rethrows the
// first failure by member; a team whose helpers do not start is its owner.
TEST(HelperTeamTest, RunsEveryPartAndRethrowsTheFirstFailure) {
  internal::HelperTeam team(3);
  ASSERT_EQ(team.size(), 4);
  std::atomic<int> ran{0};
  try {
    team.RunAll([&](int member) {
      ++ran;
      if (member % 2 == 1) throw std::runtime_error(std::to_string(member));
    });
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "1");
  }
  EXPECT_EQ(ran.load(), 4);

  internal::HelperTeam alone(3, []() -> std::unique_ptr<HelperThread> {
    throw std::system_error(
        std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  EXPECT_EQ(alone.size(), 1);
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
// rule.piece bytes at a time; by the first "@" of lines, or in address mode;
// in at most `threads` threads.
enum class Path { kLoaded, kStreamed };
struct Run {
  Path path;
  bool addresses;
  int threads;
};

void Collect(Run run, const std::string& text, StringList& result,
             const ParallelRule& rule, CollectOptions options = {}) {
  const Path path = run.path;
  options.addresses = run.addresses;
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
  ASSERT_TRUE(file.valid());
  internal::CollectFromDescriptor(file.get(), "x", "gmx.de", result, rule.piece,
                                  rule, options);
}

class ParallelCollectionTest : public testing::TestWithParam<Run> {};

// Two threads, three (shards shared out unevenly), and one per shard.
std::vector<Run> EveryRun() {
  std::vector<Run> runs;
  for (const int threads : {2, 3, internal::StringListImpl::kShards}) {
    for (const Path path : {Path::kLoaded, Path::kStreamed}) {
      for (const bool addresses : {false, true}) {
        runs.push_back({path, addresses, threads});
      }
    }
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(BothPathsBothModes, ParallelCollectionTest,
                         testing::ValuesIn(EveryRun()),
                         [](const testing::TestParamInfo<Run>& info) {
                           return std::string(info.param.path == Path::kLoaded
                                                  ? "Loaded"
                                                  : "Streamed") +
                                  (info.param.addresses ? "Addresses" : "") +
                                  std::to_string(info.param.threads) +
                                  "Threads";
                         });

// A rule that takes the parallel paths for any text, `piece` bytes at a
// time.
ParallelRule ParallelFor(const Run& run, std::size_t piece) {
  ParallelRule rule;
  rule.least_text = 0;
  rule.least_chunk = 1;
  rule.piece = piece;
  rule.threads = run.threads;
  return rule;
}

// Each shard of the result fills several chunks of its arena.
TEST_P(ParallelCollectionTest, ShardsOfManyChunksKeepEveryDomain) {
  std::set<std::string> model;
  const std::string text = AddressText(800'000, &model);
  StringList result(StringList::Order::kSorted);
  ParallelRule rule;
  rule.threads = GetParam().threads;
  Collect(GetParam(), text, result, rule);
  EXPECT_EQ(Entries(result), Lines(model.begin(), model.end()));
}

// Where no helper, or only the first, starts, the threads that did start
// do all the work.
TEST_P(ParallelCollectionTest, HelpersThatCannotStartLeaveItToTheOthers) {
  std::set<std::string> model;
  const std::string text = AddressText(20'000, &model);
  for (const int starting : {0, 1}) {
    SCOPED_TRACE(starting);
    int starts = 0;
    ParallelRule rule = ParallelFor(GetParam(), 4096);
    rule.start_helper = [&]() -> std::unique_ptr<HelperThread> {
      if (starts++ < starting) return std::make_unique<HelperThread>();
      throw std::system_error(
          std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    StringList result(StringList::Order::kSorted);
    Collect(GetParam(), text, result, rule);
    EXPECT_EQ(starts, std::min(starting + 1, GetParam().threads - 1));
    EXPECT_EQ(Entries(result), Lines(model.begin(), model.end()));
  }
}

TEST_P(ParallelCollectionTest, HelperFailureEndsTheRunKeepingWhatWasAdded) {
  std::set<std::string> model;
  const std::string text = AddressText(20'000, &model);
  ParallelRule rule = ParallelFor(GetParam(), 4096);
  rule.start_helper = [] {
    auto jobs = std::make_shared<int>(0);
    return std::make_unique<HelperThread>(
        [jobs](const std::function<void()>& job) {
          if (++*jobs == 5) throw std::bad_alloc();
          job();
        });
  };
  StringList result(StringList::Order::kSorted);
  EXPECT_EQ(test::FailureOf([&] { Collect(GetParam(), text, result, rule); }),
            Failure::OutOfMemory().what());
  const Lines kept = Entries(result);
  EXPECT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), model.size());
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  for (const std::string& domain : kept) EXPECT_EQ(model.count(domain), 1u);
}

// A rule that keeps any text in one thread.
ParallelRule OneThread() {
  ParallelRule rule;
  rule.threads = 1;
  return rule;
}

// Collects `text` in one thread and as `parallel` lets it, each into a
// counted list that takes `capacity` entries: both fail alike and give the
// same entries, met as often.
void ExpectParallelAddsWhatOneAdds(Run run, const std::string& text,
                                   std::size_t capacity,
                                   const ParallelRule& parallel) {
  const ParallelRule one_thread = OneThread();
  StringList expected(StringList::Order::kSorted, capacity,
                      StringList::Counting::kTimesMet);
  StringList got(StringList::Order::kSorted, capacity,
                 StringList::Counting::kTimesMet);
  const std::string one_fails =
      test::FailureOf([&] { Collect(run, text, expected, one_thread); });
  EXPECT_EQ(test::FailureOf([&] { Collect(run, text, got, parallel); }),
            one_fails);
  ASSERT_EQ(Entries(got), Entries(expected));
  for (std::size_t i = 0; i < got.Count(); ++i) {
    EXPECT_EQ(got.TimesMet(i), expected.TimesMet(i)) << got[i];
  }
}

// Text cut into small pieces at random, with lone CRs, CR LF split between
// pieces, empty domains, lines of many addresses, and a NUL byte that ends
// the text or, in address mode, a line: more threads add what one adds,
// and count it as one does. A list that fills up refuses what it would
// refuse in one thread.
TEST_P(ParallelCollectionTest, SmallPiecesAddWhatOneThreadAdds) {
  std::mt19937 random(5);
  const std::vector<std::string> tokens =
      GetParam().addresses
          ? std::vector<std::string>{"a",   "b",    "@", "\r", "\n",    ".",
                                     ".de", ".Com", " ", ",",  "x@y.de"}
          : std::vector<std::string>{"a", "b", "@", "\r", "\n", ".", "Z"};
  for (int round = 0; round < 40; ++round) {
    std::string text;
    const std::size_t size = 2000 + random() % 2000;
    while (text.size() < size) text += tokens[random() % tokens.size()];
    if (round % 4 == 0) text[random() % text.size()] = '\0';
    const std::size_t capacity =
        round % 5 == 0 ? 2 + random() % 20 : StringList::kMaxEntries;
    const ParallelRule parallel = ParallelFor(GetParam(), 1 + random() % 97);
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectParallelAddsWhatOneAdds(GetParam(), text, capacity, parallel);
  }
}

// Where the list might fill up, a run goes on in one thread from the line
// it has reached and refuses what one thread refuses: from the start where
// the list is small, or once it nears its capacity, in the middle of a line.
// A piece in address mode may add the addresses of the line kept before it
// too: 2,000 on one line that goes on over many pieces. Either list fills
// up.
TEST_P(ParallelCollectionTest, ListThatMightFillUpGoesOnInOneThread) {
  std::string lines;
  for (int i = 0; i < 70'000; ++i) {
    lines += "u@h" + std::to_string(i) + ".de\n";
  }
  std::string chained = "x";
  for (int i = 0; i < 2000; ++i) chained += "@d" + std::to_string(i) + ".de";
  const ParallelRule parallel = ParallelFor(GetParam(), 64);
  // The most that one piece may add.
  const std::size_t most =
      parallel.piece + 1 +
      (GetParam().addresses ? internal::AddressStream::kMaxKept : 0);
  for (const std::size_t capacity : {std::size_t{1500}, most + 500}) {
    SCOPED_TRACE(capacity);
    ExpectParallelAddsWhatOneAdds(
        GetParam(), capacity == 1500 ? chained + "\n" + lines : lines + chained,
        capacity, parallel);
  }
}

// Grouped, each thread files a domain under the shard of the registrable
// domain it joins as, and the counts add up across all parts.
TEST_P(ParallelCollectionTest, GroupingInParallelAddsWhatOneThreadAdds) {
  std::mt19937 random(7);
  const char* const hosts[] = {"", "mail.", "vertrieb.", "a.b.", "x.GMX."};
  const char* const domains[] = {"firma.de", "firma.co.uk", "b.github.io",
                                 "co.uk", "gmx.de"};
  std::string text;
  for (int line = 0; line < 20'000; ++line) {
    text += "p" + std::to_string(line) + "@" + hosts[random() % 5] +
            domains[random() % 5] + "\n";
  }
  const CollectOptions grouped{.group = true};
  StringList expected(StringList::Order::kSorted, StringList::kMaxEntries,
                      StringList::Counting::kTimesMet);
  StringList got(StringList::Order::kSorted, StringList::kMaxEntries,
                 StringList::Counting::kTimesMet);
  Collect(GetParam(), text, expected, OneThread(), grouped);
  Collect(GetParam(), text, got, ParallelFor(GetParam(), 4096), grouped);
  ASSERT_EQ(Entries(got), Entries(expected));
  // Address mode judges each address's domain as found: the exception
  // "gmx.de" leaves out its subdomains too.
  Lines joined = {"b.co.uk",     "b.github.io", "co.uk",
                  "firma.co.uk", "firma.de",    "gmx.co.uk",
                  "gmx.de",      "mail.co.uk",  "vertrieb.co.uk"};
  if (GetParam().addresses) std::erase(joined, "gmx.de");
  EXPECT_EQ(Entries(got), joined);
  for (std::size_t i = 0; i < got.Count(); ++i) {
    EXPECT_EQ(got.TimesMet(i), expected.TimesMet(i)) << got[i];
  }
}

}  // namespace
}  // namespace core
