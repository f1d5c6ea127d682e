#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

constexpr CollectOptions kAddresses{.addresses = true};

// The domains one line gives, sorted, in each mode.
Lines DomainsOf(const std::string& line, const CollectOptions& options,
                std::string_view exceptions = "") {
  StringList result(StringList::Order::kSorted);
  CollectDomains(test::ListOf({line}), exceptions, result, options);
  return Entries(result);
}

// Lines as German offices have them, and what each mode makes of them.
TEST(AddressModeTest, FindsEveryAddressWhereverItStands) {
  const struct {
    const char* shape;
    std::string line;
    Lines addresses;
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
  const std::string line =
      "a@gmx.de b@mail.gmx.de c@mx.de d@eb.de e@web.de f@Firma.de";
  EXPECT_EQ(DomainsOf(line, kAddresses, "gmx.de, WEB.DE;firma.de"),
            (Lines{"eb.de", "mx.de"}));
  EXPECT_EQ(DomainsOf(line, kAddresses, "@gmx.de\n*.web.de"),
            (Lines{"eb.de", "firma.de", "mx.de"}));
  // The first-"@" rule keeps its substring test: mx.de and eb.de go too.
  EXPECT_EQ(DomainsOf("a@mx.de", {}, "gmx.de web.de"), Lines{});
}

TEST(AddressModeTest, FreeMailIsLeftOutInBothModes) {
  const std::string line = "a@gmx.net b@mail.t-online.de c@kunde.de";
  const CollectOptions addresses{.addresses = true, .without_free_mail = true};
  EXPECT_EQ(DomainsOf(line, addresses), Lines{"kunde.de"});
  for (const char* free : {"a@gmx.net", "a@googlemail.com", "a@posteo.de"}) {
    EXPECT_EQ(DomainsOf(free, {.without_free_mail = true}), Lines{}) << free;
  }
  EXPECT_EQ(DomainsOf("a@apple.com", {.without_free_mail = true}),
            Lines{"apple.com"});
}

TEST(AddressModeTest, KnownDomainListsAreSortedAndWhole) {
  const auto tlds = internal::TopLevelDomains();
  const auto free_mail = FreeMailDomains();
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

// Each domain counts the lines that gave it, over runs, in both modes; an
// excluded domain counts nothing, also one a run before collected.
TEST(AddressModeTest, CountsAccumulateOverRunsAndSkipExcluded) {
  constexpr auto kCounted = StringList::Counting::kTimesMet;
  StringList result(StringList::Order::kSorted, StringList::kMaxEntries,
                    kCounted);
  const StringList first =
      test::ListOf({"a@x.de", "b@X.de b@x.de", "c@y.de", "d@gmx.de", "e@x.de"});
  CollectDomains(first, "", result, kAddresses);
  CollectDomains(first, "", result, kAddresses);
  ASSERT_EQ(Entries(result), (Lines{"gmx.de", "x.de", "y.de"}));
  EXPECT_EQ(result.TimesMet(0), 2u);
  EXPECT_EQ(result.TimesMet(1), 6u);
  EXPECT_EQ(result.TimesMet(2), 2u);
  CollectDomains(first, "gmx.de", result, kAddresses);
  EXPECT_EQ(result.TimesMet(0), 2u);
  EXPECT_EQ(result.TimesMet(1), 9u);

  // A copy keeps the tallies, and they grow on from there.
  StringList copy(StringList::Order::kSorted, StringList::kMaxEntries,
                  kCounted);
  for (std::size_t i = 0; i < result.Count(); ++i) {
    copy.Add(result[i], result.TimesMet(i));
  }
  CollectDomains(test::ListOf({"f@y.de"}), "", copy, kAddresses);
  EXPECT_EQ(copy.TimesMet(1), 9u);
  EXPECT_EQ(copy.TimesMet(2), 4u);

  StringList lines_counted(StringList::Order::kSorted, StringList::kMaxEntries,
                           kCounted);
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
    test::WriteBytes(path_, bytes);
    const internal::UniqueFile file = internal::OpenForReading(path_);
    StringList result(StringList::Order::kSorted);
    const bool marked = internal::CollectFromDescriptor(
        file.get(), "x", "", result, chunk, {}, kAddresses);
    if (utf16 != nullptr) *utf16 = marked;
    return Entries(result);
  }

  test::TempDir dir_;
  const std::string path_ = dir_.File("a.txt");
};

TEST_F(AddressStreamTest, PiecesCutAnywhereGiveWhatLinesGive) {
  const std::string text =
      "\"Max\";\"max@firma.de\";\"Max (max@firma.de)\"\r\n"
      "J\xFCrgen <j@m\xFC"
      "ller.de>, k@zwei.de\r"
      "mailto:x@drei.com\n" +
      std::string(300, 'z') + " y@vier.de\n" + std::string(70, 'a') +
      "@nicht.de\n";
  StringList lines;
  test::WriteBytes(path_, text);
  LoadLinesFromFile(lines, path_);
  StringList loaded(StringList::Order::kSorted);
  CollectDomains(lines, "", loaded, kAddresses);
  ASSERT_EQ(Entries(loaded), (Lines{"drei.com", "firma.de", "m\xC3\xBCller.de",
                                    "vier.de", "zwei.de"}));
  for (std::size_t chunk = 1; chunk < 40; ++chunk) {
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
  EXPECT_TRUE(CollectDomainsFromFile(path_, "", result));
  EXPECT_EQ(Entries(result), Lines{});
}

}  // namespace
}  // namespace core
