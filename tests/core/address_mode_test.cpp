#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/domain_collection.h"
#include "core/internal/collect/known_domains.h"
#include "core/internal/collect/stream_collection.h"
#include "core/internal/io/file_io.h"
#include "core/line_files.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

namespace core {
namespace {

using test::Entries;
using test::Lines;

// Passing `{}` in place of this constant selects the first-"@" rule, so the two modes differ in a
// test by this argument alone.
constexpr CollectOptions kAddresses{.addresses = true};

// The domains one line gives, sorted, in each mode.
Lines DomainsOf(const std::string& line, const CollectOptions& options,
                std::string_view exceptions = "") {
  StringList result(StringList::Order::kSorted);
  CollectDomains(test::ListOf({line}), exceptions, result, options);
  return Entries(result);
}

// A domain shorter than 32 bytes with as many more behind it is read
// sixteen bytes at a time: it gives what the byte by byte read gives where
// the line ends right behind it.
TEST(AddressModeTest, ShortDomainsGiveWhatTheyGiveReadByteByByte) {
  const std::string tokens[] = {"a",   "b",   "Z",        "0",    "9",
                                ".",   "-",   "--",       "xn--", "de",
                                "cOm", ".de", "\xC3\xBC", "\xFC", "_"};
  std::mt19937 random(17);
  int valid = 0;
  for (int round = 0; round < 5'000; ++round) {
    std::string domain;
    for (std::size_t n = random() % 12; n > 0; --n) {
      domain += tokens[random() % std::size(tokens)];
    }
    if (random() % 2 == 0) domain += ".de";
    const Lines alone = DomainsOf("u@" + domain, kAddresses);
    EXPECT_EQ(DomainsOf("u@" + domain + " " + std::string(40, 'x'), kAddresses),
              alone)
        << domain;
    valid += alone.empty() ? 0 : 1;
  }
  EXPECT_GT(valid, 500);
}

// Lines as German offices have them, and what each mode makes of them.
TEST(AddressModeTest, FindsEveryAddressWhereverItStands) {
  const struct {
    const char* shape;
    std::string line;
    Lines addresses;
    // An empty list here means that the first-"@" rule is not checked for the row, not that it
    // finds nothing. The row with the internationalised domain leaves it empty although its line
    // has an "@".
    Lines first_at;
  } cases[] = {
      {"Outlook CSV, the address repeated in the display name",
       R"x("Max";"Muster";"max@firma.de";"Max Muster (max@firma.de)";"m@Firma.DE")x",
       {"firma.de"},
       {R"x(firma.de";"max muster (max@firma.de)";"m@firma.de")x"}},
      {"Name <address>",
       "J\xC3\xBCrgen M\xC3\xBCller <j.mueller@firma.de>",
       {"firma.de"},
       {"firma.de>"}},
      {"several in one line",
       "a@eins.de, b@zwei.de; c@drei.com",
       {"drei.com", "eins.de", "zwei.de"},
       {"eins.de, b@zwei.de; c@drei.com"}},
      {"vCard",
       "EMAIL;TYPE=INTERNET:info@firma.de",
       {"firma.de"},
       {"firma.de"}},
      {"mailto: link",
       R"(<a href="mailto:info@firma.de">Info</a>)",
       {"firma.de"},
       {R"(firma.de">info</a>)"}},
      {"sentence end",
       "Schreiben Sie an a@firma.de.",
       {"firma.de"},
       {"firma.de."}},
      {"an image name", "logo@2x.png", {}, {"2x.png"}},
      {"an internal name", "id@mail.firma.local", {}, {"mail.firma.local"}},
      {"Windows-1252 upper case",
       "a@M\xDCLLER.DE",
       {"m\xC3\xBCller.de"},
       {"m\xDCller.de"}},
      {"UTF-8 upper case",
       "a@M\xC3\x9CLLER.DE",
       {"m\xC3\xBCller.de"},
       {"m\xC3\x9Cller.de"}},
      {"Windows-1252 lower case",
       "a@m\xFCller.de",
       {"m\xC3\xBCller.de"},
       {"m\xFCller.de"}},
      {"German quotation marks, Windows-1252",
       "\x84j@firma.de\x93",
       {"firma.de"},
       {"firma.de\x93"}},
      {"German quotation marks, UTF-8",
       "\xE2\x80\x9Ej@firma.de\xE2\x80\x9C",
       {"firma.de"},
       {"firma.de\xE2\x80\x9C"}},
      {"an internationalised top-level domain, in both forms",
       "a@\xD0\x9F\xD0\xA0\xD0\x98\xD0\x9C\xD0\x95\xD0\xA0.\xD0\xA0\xD0\xA4 "
       "b@xn--e1afmkfd.xn--p1ai",
       {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84"},
       {}},
      {"no address", "Kontakt (keine Adresse)", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DomainsOf(c.line, kAddresses), c.addresses) << c.shape;
    if (!c.first_at.empty()) {
      EXPECT_EQ(DomainsOf(c.line, {}), c.first_at) << c.shape;
    }
  }
}

// The limits of an address, each on both sides of its edge.
TEST(AddressModeTest, AddressesKeepTheirLimits) {
  const std::string label63(63, 'l');
  // Three labels of 63 and one of 58 with three dots make 250 bytes, and ".de" brings them to 253.
  // One more "l" makes 254 while the last label grows only to 59, so the total length alone can be
  // what rejects that row.
  const std::string long_domain =
      label63 + "." + label63 + "." + label63 + "." + std::string(58, 'l');
  const struct {
    std::string line;
    Lines domains;
  } cases[] = {
      {std::string(64, 'a') + "@firma.de", {"firma.de"}},
      {std::string(65, 'a') + "@firma.de", {}},
      {"@firma.de", {}},
      {"a @firma.de", {}},
      {"a@" + label63 + ".de", {label63 + ".de"}},
      {"a@" + label63 + "l.de", {}},
      {"a@" + long_domain + ".de", {long_domain + ".de"}},  // 253 bytes
      {"a@" + long_domain + "l.de", {}},
      {"a@-firma.de", {}},
      {"a@firma-.de", {}},
      {"a@firma..de", {}},
      {"a@firma", {}},
      {"a@firma.de-", {"firma.de"}},
      {"a@x-y.firma.de...", {"x-y.firma.de"}},
      {"a@b.de@c.com", {"b.de", "c.com"}},
      {"a@b.de|x=y@c.com", {"b.de", "c.com"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DomainsOf(c.line, kAddresses), c.domains) << c.line;
  }
}

TEST(AddressModeTest, ExceptionsNameDomainsAndTheirSubdomains) {
  // mx.de and eb.de are the tails of gmx.de and web.de. They are here to show that an exception
  // matches a whole name or one that continues to the left of a dot: mail.gmx.de goes, mx.de
  // stays.
  const std::string line =
      "a@gmx.de b@mail.gmx.de c@mx.de d@eb.de e@web.de f@Firma.de";
  EXPECT_EQ(DomainsOf(line, kAddresses, "gmx.de, WEB.DE;firma.de"),
            (Lines{"eb.de", "mx.de"}));
  // A leading "@" or "*." is only decoration, so "*.web.de" also leaves out web.de itself and not
  // just names below it.
  EXPECT_EQ(DomainsOf(line, kAddresses, "@gmx.de\n*.web.de"),
            (Lines{"eb.de", "firma.de", "mx.de"}));
  // The first-"@" rule keeps its substring test: mx.de and eb.de go too.
  EXPECT_EQ(DomainsOf("a@mx.de", {}, "gmx.de web.de"), Lines{});
}

TEST(AddressModeTest, FreeMailIsLeftOutInBothModes) {
  // mail.t-online.de must go as a subdomain of a free mail domain, which leaves kunde.de as the
  // only entry.
  const std::string line = "a@gmx.net b@mail.t-online.de c@kunde.de";
  const CollectOptions addresses{.addresses = true, .without_free_mail = true};
  EXPECT_EQ(DomainsOf(line, addresses), Lines{"kunde.de"});
  for (const char* free : {"a@gmx.net", "a@googlemail.com", "a@posteo.de"}) {
    EXPECT_EQ(DomainsOf(free, {.without_free_mail = true}), Lines{}) << free;
  }
  // A well-known company domain must stay; the list test below checks the same name directly
  // against the free mail list.
  EXPECT_EQ(DomainsOf("a@apple.com", {.without_free_mail = true}),
            Lines{"apple.com"});
}

TEST(AddressModeTest, KnownDomainListsAreSortedAndWhole) {
  const auto tlds = internal::TopLevelDomains();
  const auto free_mail = FreeMailDomains();
  // The order is a precondition, not a matter of taste: `std::binary_search` gives a meaningful
  // answer only on a sorted range, and this test itself searches `free_mail` that way further
  // down.
  EXPECT_TRUE(std::is_sorted(tlds.begin(), tlds.end()));
  EXPECT_TRUE(std::is_sorted(free_mail.begin(), free_mail.end()));
  for (const char* tld : {"de", "com", "at", "ch", "xn--p1ai", "museum"}) {
    EXPECT_TRUE(internal::IsTopLevelDomain(tld)) << tld;
  }
  for (const char* name : {"png", "local", "txt", "jpg"}) {
    EXPECT_FALSE(internal::IsTopLevelDomain(name)) << name;
  }
  for (const char* name : {"facebook.com", "apple.com", "amazon.de"}) {
    EXPECT_FALSE(std::binary_search(free_mail.begin(), free_mail.end(), name));
  }
  EXPECT_EQ(PublicSuffixListDate().size(), 10u);
}

// One domain is one entry, however a line spells it.
TEST(AddressModeTest, OneDomainOneEntryInEveryScript) {
  // Thirty characters of three bytes each make a label of 90 bytes in UTF-8. The row that uses it
  // expects the domain to be kept, so the limit of 63 must not be applied to the UTF-8 bytes.
  const std::string cjk30 = [] {
    std::string label;
    for (int i = 0; i < 30; ++i) label += "\xE5\xAD\x97";  // 字
    return label;
  }();
  const struct {
    const char* what;
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // written in one piece, "\x9E" and the "E" of "E.de" would become a single escape. Keep the
    // split when editing such a row.
    std::string line;
    Lines domains;
  } cases[] = {
      {"five spellings of one domain",
       "a@mu\xCC\x88ller.de b@m\xC3\xBCller.de c@xn--mller-kva.de "
       "d@M\xC3\x9CLLER.DE e@m\xFCller.de",
       {"m\xC3\xBCller.de"}},
      {"capital sharp s",
       "e@STRA\xE1\xBA\x9E"
       "E.de",
       {"strasse.de"}},
      {"an emoji straight after the address",
       "info@firma.de\xF0\x9F\x98\x80",
       {"firma.de"}},
      {"a byte-order mark straight after it",
       "info@firma.de\xEF\xBB\xBF",
       {"firma.de"}},
      {"an Arabic comma between addresses",
       "a@eins.de\xD8\x8C"
       "b@zwei.de",
       {"eins.de", "zwei.de"}},
      {"an ideographic full stop ending a sentence",
       "\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB: info@firma.jp\xE3\x80\x82",
       {"firma.jp"}},
      {"fullwidth letters",
       "f@\xEF\xBD\x86\xEF\xBD\x89\xEF\xBD\x92\xEF\xBD\x8D\xEF\xBD\x81.de",
       {"firma.de"}},
      {"a label of 30 CJK characters", "a@" + cjk30 + ".cn", {cjk30 + ".cn"}},
      {"invalid Punycode", "a@xn--abc.de", {}},
      {"a joiner inside a label", "a@fir\xE2\x80\x8Dma.de", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DomainsOf(c.line, kAddresses), c.domains) << c.what;
  }
}

// A line counts each distinct address once: its local part without regard
// to ASCII case, its domain in its one form.
TEST(AddressModeTest, CountsEachDistinctAddressOfALine) {
  std::string recipients = "An: ";
  for (int i = 0; i < 40; ++i) {
    recipients += "Person " + std::to_string(i) + " <p" + std::to_string(i) +
                  "@firma.de>; ";
  }
  std::string json = "[";
  for (int i = 0; i < 3000; ++i) {
    json += "{\"email\":\"kunde" + std::to_string(i) + "@t-online.de\"},";
  }
  json += "]";
  // Enough to be hashed and to grow the table more than once.
  std::string twice;
  for (int i = 0; i < 3000; ++i) {
    twice += "k" + std::to_string(i) + "@firma.de, K" + std::to_string(i) +
             "@firma.de, ";
  }
  const struct {
    const char* what;
    std::string line;
    std::uint64_t count;
  } cases[] = {
      {"the display name repeats the address",
       R"x("Max";"max@firma.de";"Max (max@firma.de)")x", 1},
      {"ASCII case", "Max@Firma.de max@firma.DE", 1},
      {"the same address in two spellings",
       "a@m\xC3\xBCller.de a@xn--mller-kva.de", 1},
      {"40 recipients", recipients, 40},
      {"a shop's export on one line", json, 3000},
      {"3000 recipients, each twice", twice, 3000},
  };
  for (const auto& c : cases) {
    StringList result(StringList::Order::kSorted, StringList::kMaxEntries,
                      StringList::Counting::kTimesMet);
    CollectDomains(test::ListOf({c.line}), "", result, kAddresses);
    ASSERT_EQ(result.Count(), 1u) << c.what;
    EXPECT_EQ(result.TimesMet(0), c.count) << c.what;
  }
}

// An exception names a domain in any spelling, and one that names none
// leaves nothing out, never a shorter domain in its place.
TEST(AddressModeTest, ExceptionsTakeTheOneFormAndNeverWiden) {
  // Each name has a neighbour that a widened exception would catch: inne.pl next to the two other
  // .pl names, and firma.com.tr next to the one it shares com.tr with. If an exception shrank to
  // "pl" or "com.tr", these would vanish from the result.
  const std::string line =
      "a@pozna\xC5\x84.pl b@inne.pl c@\xC5\x82\xC3\xB3"
      "d\xC5\xBA.pl "
      "d@a\xC4\x9F.com.tr e@firma.com.tr f@m\xC3\xBCller.de g@gmx.de";
  const struct {
    std::string exceptions;
    // What remains of the seven domains, in byte order, which puts the name starting with a byte
    // above 0x7F last. In the last row the emoji name excludes nothing, so both inne.pl and its
    // .pl neighbours stay.
    Lines left;
  } cases[] = {
      {"pozna\xC5\x84.pl",
       {"a\xC4\x9F.com.tr", "firma.com.tr", "gmx.de", "inne.pl",
        "m\xC3\xBCller.de",
        "\xC5\x82\xC3\xB3"
        "d\xC5\xBA.pl"}},
      {"\xC5\x81\xC3\x93"
       "D\xC5\xB9.pl a\xC4\x9F.com.tr",
       {"firma.com.tr", "gmx.de", "inne.pl", "m\xC3\xBCller.de",
        "pozna\xC5\x84.pl"}},
      {"xn--mller-kva.de gmx.de.",
       {"a\xC4\x9F.com.tr", "firma.com.tr", "inne.pl", "pozna\xC5\x84.pl",
        "\xC5\x82\xC3\xB3"
        "d\xC5\xBA.pl"}},
      {"M\xDCLLER.DE *.GMX.DE \xF0\x9F\x98\x80.pl",  // Windows-1252; an emoji
       {"a\xC4\x9F.com.tr", "firma.com.tr", "inne.pl", "pozna\xC5\x84.pl",
        "\xC5\x82\xC3\xB3"
        "d\xC5\xBA.pl"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DomainsOf(line, kAddresses, c.exceptions), c.left)
        << c.exceptions;
  }
  // Entries that name no domain come back as typed and in their order. A bare "@" or "*." is
  // passed over without being reported, and gmx.de is absent because it does name a domain.
  EXPECT_EQ(IgnoredExceptions("gmx.de, \xF0\x9F\x98\x80.pl;-x.de @ *."),
            (std::vector<std::string>{"\xF0\x9F\x98\x80.pl", "-x.de"}));
}

// Each domain counts the lines that gave it, over runs, in both modes; an
// excluded domain counts nothing, also one a run before collected.
TEST(AddressModeTest, CountsAccumulateOverRunsAndSkipExcluded) {
  constexpr auto kCounted = StringList::Counting::kTimesMet;
  StringList result(StringList::Order::kSorted, StringList::kMaxEntries,
                    kCounted);
  // x.de gets 3 from one run: one each from the first and last lines, and one from the second,
  // whose two spellings are the same address. gmx.de and y.de get 1 each.
  const StringList first =
      test::ListOf({"a@x.de", "b@X.de b@x.de", "c@y.de", "d@gmx.de", "e@x.de"});
  CollectDomains(first, "", result, kAddresses);
  CollectDomains(first, "", result, kAddresses);
  // The indexes below rely on this order: 0 is gmx.de, 1 is x.de and 2 is y.de.
  ASSERT_EQ(Entries(result), (Lines{"gmx.de", "x.de", "y.de"}));
  EXPECT_EQ(result.TimesMet(0), 2u);
  EXPECT_EQ(result.TimesMet(1), 6u);
  EXPECT_EQ(result.TimesMet(2), 2u);
  // With gmx.de excluded, its entry stays in the list and its tally stays at 2, while x.de goes on
  // from 6 to 9 and y.de from 2 to 3.
  CollectDomains(first, "gmx.de", result, kAddresses);
  EXPECT_EQ(result.TimesMet(0), 2u);
  EXPECT_EQ(result.TimesMet(1), 9u);

  // A copy keeps the tallies, and they grow on from there.
  StringList copy(StringList::Order::kSorted, StringList::kMaxEntries,
                  kCounted);
  for (std::size_t i = 0; i < result.Count(); ++i) {
    // The second argument adds the whole tally at once. That is why y.de arrives with 3 and
    // reaches 4 after the one line below.
    copy.Add(result[i], result.TimesMet(i));
  }
  CollectDomains(test::ListOf({"f@y.de"}), "", copy, kAddresses);
  EXPECT_EQ(copy.TimesMet(1), 9u);
  EXPECT_EQ(copy.TimesMet(2), 4u);

  StringList lines_counted(StringList::Order::kSorted, StringList::kMaxEntries,
                           kCounted);
  // Under the first-"@" rule a name needs no top-level domain, so "b" counts. The upper-case "B"
  // folds into it, which makes 3 lines.
  CollectDomains(test::ListOf({"a@b", "c@b", "d@e", "x@B"}), "", lines_counted);
  EXPECT_EQ(Entries(lines_counted), (Lines{"b", "e"}));
  EXPECT_EQ(lines_counted.TimesMet(0), 3u);
}

// A stream gives what the loaded lines give, however its pieces cut the
// text, and reads UTF-16 as Notepad and Excel write it.
class AddressStreamTest : public ::testing::Test {
 protected:
  Lines Streamed(const std::string& bytes, std::size_t chunk,
                 bool* utf16 = nullptr) {
    return Entries(StreamedList(bytes, chunk, utf16));
  }
  StringList StreamedList(const std::string& bytes, std::size_t chunk,
                          bool* utf16 = nullptr) {
    test::WriteBytes(path_, bytes);
    const internal::UniqueFile file = internal::OpenForReading(path_);
    StringList result(StringList::Order::kSorted, StringList::kMaxEntries,
                      StringList::Counting::kTimesMet);
    const bool marked = internal::CollectFromDescriptor(
                            file.get(), "x", "", result, chunk, {}, kAddresses)
                            .utf16;
    if (utf16 != nullptr) *utf16 = marked;
    return result;
  }

  test::TempDir dir_;
  // Members are initialised in the order of their declaration, and this one calls `dir_`. It must
  // therefore stay below it.
  const std::string path_ = dir_.File("a.txt");
};

// Each domain with how often it was met.
Lines Counted(const StringList& list) {
  Lines counted;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    counted.push_back(std::string(list[i]) + " " +
                      std::to_string(list.TimesMet(i)));
  }
  return counted;
}

// Cut anywhere, a stream gives what its lines give one by one: CR, LF and
// NUL each end a line, so an address met again after one counts again.
TEST_F(AddressStreamTest, PiecesCutAnywhereGiveWhatLinesGive) {
  const std::string text =
      "\"Max\";\"max@firma.de\";\"Max (max@firma.de)\"\r\n"
      "J\xFCrgen <j@m\xFC"
      "ller.de>, k@zwei.de\r"
      "mailto:x@drei.com\n" +
      std::string(300, 'z') + " y@vier.de\n" + std::string(70, 'a') +
      "@nicht.de\nk@zwei.de" + std::string(1, '\0') + "k@zwei.de\rk@zwei.de";
  StringList lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n' ||
        text[i] == '\0') {
      lines.Add(text.substr(start, i - start));
      start = i + 1;
    }
  }
  StringList one_by_one(StringList::Order::kSorted, StringList::kMaxEntries,
                        StringList::Counting::kTimesMet);
  CollectDomains(lines, "", one_by_one, kAddresses);
  ASSERT_EQ(Counted(one_by_one),
            (Lines{"drei.com 1", "firma.de 1", "m\xC3\xBCller.de 1",
                   "vier.de 1", "zwei.de 4"}));
  for (std::size_t chunk = 1; chunk < 40; ++chunk) {
    EXPECT_EQ(Counted(StreamedList(text, chunk)), Counted(one_by_one)) << chunk;
  }
  for (const std::size_t chunk : {64, 65, 127, 128, 129, 4096}) {
    EXPECT_EQ(Counted(StreamedList(text, chunk)), Counted(one_by_one)) << chunk;
  }
}

// A run of more than 64 KiB without a separator is cut while it streams;
// every address gives what it gives when the line is read whole, also one
// across the cut and one whose characters the cut would split.
TEST_F(AddressStreamTest, LongRunGivesWhatTheWholeLineGives) {
  std::string run;
  // Each round adds about 17 bytes with a domain of its own and no separator, so 300,000 bytes
  // hold well over 10,000 different domains.
  for (int i = 0; run.size() < 300'000; ++i) {
    run += "u@m\xC3\xBCller" + std::to_string(i) + ".de@";
  }
  // The short line in front moves the run off the start of the file, and the one behind shows that
  // reading goes on properly after the run.
  const std::string text = "x\n" + run + "\ny@ende.de\n";
  StringList lines;
  LoadLinesFromText(lines, text);
  StringList loaded(StringList::Order::kSorted);
  CollectDomains(lines, "", loaded, kAddresses);
  ASSERT_GT(loaded.Count(), 10'000u);
  // The sizes lie far below 65,536, at it and above the whole text; the last one delivers
  // everything in one piece.
  for (const std::size_t chunk : {997, 4096, 65'536, 1'000'000}) {
    EXPECT_EQ(Streamed(text, chunk), Entries(loaded)) << chunk;
  }
}

TEST_F(AddressStreamTest, Utf16WithByteOrderMarkIsRead) {
  const std::u16string text =
      u"Name;E-Mail\r\nM\u00FCller;m@M\u00DCLLER.de\r\n";
  std::string little("\xFF\xFE", 2);
  std::string big("\xFE\xFF", 2);
  for (const char16_t unit : text) {
    little += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    big += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  }
  for (const std::string& bytes : {little, big}) {
    for (const std::size_t chunk : {1, 3, 4096}) {
      bool utf16 = false;
      EXPECT_EQ(Streamed(bytes, chunk, &utf16), Lines{"m\xC3\xBCller.de"});
      EXPECT_TRUE(utf16);
    }
  }
  // The first-"@" rule reads the bytes and says what they were.
  test::WriteBytes(path_, little);
  StringList result(StringList::Order::kSorted);
  EXPECT_TRUE(CollectDomainsFromFile(path_, "", result).utf16);
  EXPECT_EQ(Entries(result), Lines{});
}

}  // namespace
}  // namespace core
