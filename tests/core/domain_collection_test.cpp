#include "core/domain_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/internal/collect/domain_rule.h"
#include "core/line_files.h"
#include "tests/support/string_lists.h"

namespace core {
namespace {

using test::Entries;
using test::Lines;
using test::ListOf;

// A list holding `lines` as a loaded file holds them.
StringList LoadedListOf(const Lines& lines) {
  // Each line gets its own line feed, so an empty string stays a line of its own. The strings
  // themselves must contain no line breaks, or one would become several lines.
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  StringList list;
  LoadLinesFromText(list, text);
  return list;
}

// The domain of one address line by the rule every collecting path
// follows.
std::optional<std::string> ExtractDomain(std::string_view line) {
  const std::optional<std::string_view> raw = internal::RawDomainOf(line);
  if (!raw) return std::nullopt;
  std::string domain(raw->size(), '\0');
  internal::FoldDomainInto(*raw, domain.data());
  return domain;
}

struct ExtractCase {
  std::string line;
  // No value means that the line has no "@", while an empty string means that nothing follows it.
  // "user@" gives the second, and `CollectDomains` stores it as an entry.
  std::optional<std::string> domain;
};

TEST(ExtractDomainTest, TakesFoldedTextBehindFirstAt) {
  const std::string long_tail(300, 'X');
  // Folding reaches ASCII letters only: in "u@\xC4X.de" the X becomes small and the byte C4 stays.
  // The tail of 300 letters comes back as 255.
  const std::vector<ExtractCase> cases = {
      {"user@example.com", "example.com"},
      {"no address here", std::nullopt},
      {"", std::nullopt},
      {"user@", ""},
      {"a@b@c.de", "b@c.de"},
      {"U@Mail.EXAMPLE.Com", "mail.example.com"},
      {"Name <user@host.de>", "host.de>"},
      {"user@host.de \t", "host.de \t"},
      {"u@\xC4X.de", "\xC4x.de"},
      {"u@" + long_tail, std::string(255, 'x')},
  };
  for (const ExtractCase& c : cases) {
    EXPECT_EQ(ExtractDomain(c.line), c.domain) << c.line;
  }
}

struct CollectCase {
  const char* name;
  Lines addresses;
  std::string exceptions;
  Lines expected;
};

TEST(CollectDomainsTest, AddsNewNotExcludedDomainsInOrder) {
  // The two lines built from this differ only in byte 256. After the cut they are equal and give
  // one entry.
  const std::string cut(255, 'd');
  // The exceptions are searched as one text and not split into names, so "de web" is excluded
  // because it occurs across the blank in "gmx.de web.de". An empty domain would occur in any
  // text, yet it must be kept, so it needs its own treatment. The domain is folded but the
  // exceptions are not, which is why "GMX.DE" excludes nothing.
  const std::vector<CollectCase> cases = {
      {"empty list", {}, "gmx.de", {}},
      {"lines without @", {"abc", "", "  "}, "", {}},
      {"sorted without duplicates",
       {"x@b.de", "y@A.de", "z@B.DE", "w@a.de"},
       "",
       {"a.de", "b.de"}},
      {"empty domain once, never excluded", {"x@", "y@"}, "gmx.de", {""}},
      {"substring of an exception",
       {"u@de", "u@gmx", "u@de web", "u@t-online.de"},
       "gmx.de web.de",
       {"t-online.de"}},
      {"exceptions are case-sensitive", {"u@gmx.de"}, "GMX.DE", {"gmx.de"}},
      {"empty exceptions exclude nothing", {"u@gmx.de"}, "", {"gmx.de"}},
      {"cut after 255 bytes", {"u@" + cut + "1", "u@" + cut + "2"}, "", {cut}},
      {"non-ASCII letters keep their case",
       {"u@\xC4.de", "u@\xE4.de"},
       "",
       {"\xC4.de", "\xE4.de"}},
      {"blanks and brackets stay",
       {"u@a.de", "u@a.de ", "N <u@a.de>"},
       "",
       {"a.de", "a.de ", "a.de>"}},
  };
  for (const CollectCase& c : cases) {
    for (const bool loaded : {false, true}) {
      StringList result(StringList::Order::kSorted);
      CollectDomains(loaded ? LoadedListOf(c.addresses) : ListOf(c.addresses),
                     c.exceptions, result);
      EXPECT_EQ(Entries(result), c.expected)
          << c.name << (loaded ? ", loaded" : ", added");
    }
  }
}

TEST(CollectDomainsTest, LinesAddedAfterALoadCountToo) {
  StringList addresses = LoadedListOf({"a@b.de", "c@d.de"});
  addresses.Add("e@f.de");
  addresses.Add("g@b.de");
  // The four lines give three different domains. The limit of 3 therefore holds only if the second
  // b.de takes up no place.
  StringList result(StringList::Order::kSorted, 3);
  CollectDomains(addresses, "", result);
  EXPECT_EQ(Entries(result), (Lines{"b.de", "d.de", "f.de"}));
}

TEST(CollectDomainsTest, RunsAccumulate) {
  const StringList first = ListOf({"a@gmx.de", "b@web.de", "c@posteo.net"});
  StringList result(StringList::Order::kSorted);

  // The default exceptions cover gmx.de and web.de but not posteo.net, so one of the three domains
  // is added.
  CollectDomains(first, kDefaultExceptions, result);
  EXPECT_EQ(Entries(result), Lines{"posteo.net"});

  CollectDomains(first, kDefaultExceptions, result);
  EXPECT_EQ(Entries(result), Lines{"posteo.net"})
      << "same run again adds nothing";

  CollectDomains(first, "gmx.de", result);
  EXPECT_EQ(Entries(result), (Lines{"posteo.net", "web.de"}))
      << "shorter exceptions add what they no longer cover";

  CollectDomains(first, "gmx.de web.de posteo.net", result);
  EXPECT_EQ(Entries(result), (Lines{"posteo.net", "web.de"}))
      << "longer exceptions remove nothing";

  CollectDomains(ListOf({"d@a.org"}), "", result);
  EXPECT_EQ(Entries(result), (Lines{"a.org", "posteo.net", "web.de"}));
}

TEST(CollectDomainsTest, StopsWhenResultRefusesAndKeepsWhatWasAdded) {
  // With room for two, c.de and b.de fit and the repeated c.de is no third entry. The run fails at
  // a.de, and both entries must still be there afterwards.
  StringList result(StringList::Order::kSorted, 2);
  try {
    CollectDomains(ListOf({"a@c.de", "b@c.de", "c@b.de", "d@a.de"}), "",
                   result);
    FAIL() << "expected a failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "Zeile kann nicht eingefügt werden");
  }
  EXPECT_EQ(Entries(result), (Lines{"b.de", "c.de"}));
}

TEST(CollectDomainsTest, ProgressCountsLinesAndCanStopTheRun) {
  Lines lines;
  // Every line has a domain of its own, so the number of entries kept tells exactly how many lines
  // were visited.
  for (int i = 0; i < 200'000; ++i) lines.push_back("a@d" + std::to_string(i));
  const StringList addresses = ListOf(lines);
  StringList result(StringList::Order::kSorted);
  std::vector<std::uint64_t> reported;
  EXPECT_THROW(CollectDomains(addresses, "", result,
                              [&](std::uint64_t done, std::uint64_t total) {
                                EXPECT_EQ(total, 200'000u);
                                reported.push_back(done);
                                // The reports at 0 and 65,536 let the run go on; the one at
                                // 131,072 returns false and ends it with `Cancelled`. The 131,072
                                // lines before it have been collected by then.
                                return done < 100'000;
                              }),
               Cancelled);
  EXPECT_EQ(reported, (std::vector<std::uint64_t>{0, 65536, 131072}));
  const Lines kept = Entries(result);
  EXPECT_EQ(kept.size(), 131072u);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
}

// A file of several MiB, so that a run over it goes in parallel: address
// lines with duplicate, folded, excluded, empty and overlong domains.
Lines LargeAddressFile() {
  // The fixed seed makes every run use the same lines. The standard defines the output of
  // `std::mt19937` exactly but leaves that of the distributions open, hence the plain remainder
  // below.
  std::mt19937 random(7);
  Lines lines;
  for (int i = 0; i < 400'000; ++i) {
    // 400,000 draws from 40,000 values repeat each value about ten times, which provides the
    // duplicates. The branches are tried in order, so 77 counts as a multiple of 7 and not of 11.
    const unsigned n = random() % 40'000;
    std::string line = "user" + std::to_string(i);
    if (n % 7 == 0) {
      line += "@GMX.de";
    } else if (n % 11 == 0) {
      line += " without an address";
    } else if (n % 13 == 0) {
      line += "@";
    } else if (n % 997 == 0) {
      // The number stands behind 300 letters and is lost in the cut at 255 bytes, so all these
      // lines give the same entry.
      line += "@" + std::string(300, 'L') + std::to_string(n);
    } else {
      line += (n % 2 == 0 ? "@Mail" : "@mail") + std::to_string(n) + ".de";
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(CollectDomainsTest, LargeLoadedFileGivesWhatLineByLineGives) {
  const Lines lines = LargeAddressFile();
  const StringList loaded = LoadedListOf(lines);
  const StringList added = ListOf(lines);
  // The second capacity is far below the number of domains, so both runs fail. They must fail with
  // the same message and keep the same entries, however the work was divided.
  for (const std::size_t capacity :
       {StringList::kMaxEntries, std::size_t{999}}) {
    StringList from_loaded(StringList::Order::kSorted, capacity);
    StringList from_added(StringList::Order::kSorted, capacity);
    const std::string loaded_failure =
        test::FailureOf([&] { CollectDomains(loaded, "gmx.de", from_loaded); });
    const std::string added_failure =
        test::FailureOf([&] { CollectDomains(added, "gmx.de", from_added); });
    EXPECT_EQ(loaded_failure, added_failure) << capacity;
    const Lines entries = Entries(from_loaded);
    EXPECT_EQ(entries, Entries(from_added)) << capacity;
    for (const std::string& entry : entries) {
      // Being listed is not enough: a lookup must find each entry as well.
      ASSERT_TRUE(from_loaded.Contains(entry)) << entry;
    }
  }
}

TEST(CollectDomainsTest, ListInOrderOfComingGetsDomainsInLineOrder) {
  Lines lines;
  for (int i = 0; i < 600'000; ++i) {  // several MiB
    // 37 and 500 have no common factor, so the first 500 lines give each number once, in the order
    // 0, 37, 74 and so on. Later lines only repeat them, and the result must keep this first order
    // although it is not sorted.
    lines.push_back("user@d" + std::to_string(i * 37 % 500));
  }
  StringList result;
  CollectDomains(LoadedListOf(lines), "", result);
  const Lines domains = Entries(result);
  ASSERT_EQ(domains.size(), 500u);
  for (std::size_t i = 0; i < domains.size(); ++i) {
    EXPECT_EQ(domains[i], "d" + std::to_string(i * 37 % 500));
  }
}

// A list that keeps the order of coming and took its lines from a file
// finds them, so that it takes none of them again.
TEST(CollectDomainsTest, LoadedListInOrderOfComingTakesOnlyNewDomains) {
  StringList result;
  // The lines are deliberately out of order. The result must keep b.de before a.de, recognise
  // "B.de" as present and append c.de once.
  LoadLinesFromText(result, "b.de\na.de\n");
  CollectDomains(ListOf({"x@a.de", "y@c.de", "z@B.de", "w@c.de"}), "", result);
  EXPECT_EQ(Entries(result), (Lines{"b.de", "a.de", "c.de"}));
  EXPECT_TRUE(result.Contains("a.de"));
  EXPECT_TRUE(result.Contains("c.de"));
}

TEST(CollectDomainsTest, ProgressOverALoadedFileCountsLinesToo) {
  const Lines lines = LargeAddressFile();
  const StringList addresses = LoadedListOf(lines);
  StringList result(StringList::Order::kSorted);
  std::vector<std::uint64_t> reported;
  EXPECT_THROW(CollectDomains(addresses, "", result,
                              [&](std::uint64_t done, std::uint64_t total) {
                                // The total is the number of lines, not of bytes, also for a list
                                // loaded as one text.
                                EXPECT_EQ(total, lines.size());
                                reported.push_back(done);
                                return done < 100'000;
                              }),
               Cancelled);
  // The exact positions of the reports are not fixed here, only that they start at 0 and do not go
  // back. Two are needed, since the report at 0 does not stop the run.
  ASSERT_GE(reported.size(), 2u);
  EXPECT_EQ(reported.front(), 0u);
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  // It keeps the domains of the lines visited before the stop, give or
  // take the line that the last piece cut.
  const Lines kept = Entries(result);
  // `std::includes` needs both ranges sorted by the same order, which the sets provide.
  const std::set<std::string> kept_set(kept.begin(), kept.end());
  std::set<std::string> before_stop;
  std::set<std::string> through_stop;
  // Two bounds surround the kept domains. If the stop came at 100,000, `before_stop` would take
  // indexes 0 to 99,998, which must all be there, and `through_stop` indexes 0 to 100,000, beyond
  // which nothing may come.
  for (std::size_t i = 0; i <= reported.back(); ++i) {
    const std::optional<std::string> domain = ExtractDomain(lines[i]);
    if (!domain) continue;
    if (i + 1 < reported.back()) before_stop.insert(*domain);
    through_stop.insert(*domain);
  }
  EXPECT_FALSE(before_stop.empty());
  EXPECT_TRUE(std::includes(kept_set.begin(), kept_set.end(),
                            before_stop.begin(), before_stop.end()));
  EXPECT_TRUE(std::includes(through_stop.begin(), through_stop.end(),
                            kept_set.begin(), kept_set.end()));
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
}

TEST(ExceptionsForBothEncodingsTest, AddsWindows1252WhereItDiffers) {
  // The Windows-1252 form follows behind a line feed, and only where it differs from the typed
  // text. A character which that encoding lacks becomes a line break, so ".jp" stands alone and no
  // false name arises from joined remains.
  const struct {
    std::string text;
    std::string both;
  } cases[] = {
      {"gmx.de web.de", "gmx.de web.de"},
      {"", ""},
      {"m\xC3\xBCller.de", "m\xC3\xBCller.de\nm\xFCller.de"},
      {"\xE2\x82\xAC-shop.de \xE2\x80\x9E.de",
       "\xE2\x82\xAC-shop.de \xE2\x80\x9E.de\n\x80-shop.de \x84.de"},
      {"\xE6\x97\xA5.jp", "\xE6\x97\xA5.jp\n\n.jp"},
      {"m\xFCller.de", "m\xFCller.de"},        // not UTF-8: as typed
      {"\xC0\xAE.de", "\xC0\xAE.de"},          // overlong: not UTF-8
      {"\xED\xA0\x80.de", "\xED\xA0\x80.de"},  // a surrogate: not UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExceptionsForBothEncodings(c.text, {}), c.both)
        << testing::PrintToString(c.text);
  }
}

TEST(ExceptionsForBothEncodingsTest, ExcludesDomainsOfUtf8AndOldFiles) {
  StringList result(StringList::Order::kSorted);
  // The two spellings of the first name are different bytes and thus different domains under this
  // rule. One typed exception must still remove both.
  CollectDomains(ListOf({"a@m\xC3\xBCller.de", "b@m\xFCller.de", "c@other.de"}),
                 ExceptionsForBothEncodings("m\xC3\xBCller.de", {}), result);
  EXPECT_EQ(Entries(result), Lines{"other.de"});
}

}  // namespace
}  // namespace core
