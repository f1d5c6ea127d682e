#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/internal/sheet/shared_strings.h"
#include "core/internal/sheet/zip_archive.h"
#include "core/line_files.h"
#include "core/native_file.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

// Workbooks read as the rows they hold, checked against workbooks that
// openpyxl and Python's zipfile wrote (tests/workbooks/make_workbooks.py)
// and the tab-separated text of their rows.
namespace core {
namespace {

using test::Entries;
using test::FailureOf;
using test::ListOf;

std::string Fixture(const std::string& name) {
  return std::string(DOMAINSAMMLER_TEST_WORKBOOKS) + "/" + name;
}

std::string Stem(const std::string& name) {
  return name.substr(0, name.rfind('.'));
}

test::Lines LinesOf(const std::string& path) {
  StringList list;
  LoadLinesFromFile(list, path);
  return Entries(list);
}

StringList AddressDomains(const std::string& path) {
  StringList domains(StringList::Order::kSorted, StringList::kMaxEntries,
                     StringList::Counting::kTimesMet);
  CollectOptions options;
  options.addresses = true;
  CollectDomainsFromFile(path, "", domains, options);
  return domains;
}

const std::vector<std::string> kRoundTrips = {
    "openpyxl.xlsx",          // inline strings, numbers, empty rows and cells
    "gemeinsame_texte.xlsx",  // shared strings, rich text, _xHHHH_, a formula
    "strict.xlsx",            // Strict OOXML's namespaces
    "reihenfolge.xlsx",       // sheets in the workbook's order
    "zip64.xlsx",             // ZIP64 fields and end records
    "datendeskriptor.xlsx",   // data descriptors, local headers zero
    "datendeskriptor_gefuellt.xlsx",  // data descriptors, local headers filled
    "cp437.xlsx",                     // a part named in code page 437
    "ods.ods",  // repeats, text:s, spans, line breaks, a comment, covered cells
};

TEST(WorkbookTest, WorkbookLoadsAsItsTabSeparatedRows) {
  for (const std::string& name : kRoundTrips) {
    SCOPED_TRACE(name);
    const std::string text = Fixture(Stem(name) + ".tsv");
    EXPECT_EQ(LinesOf(Fixture(name)), LinesOf(text));
    EXPECT_FALSE(LinesOf(text).empty());
  }
}

TEST(WorkbookTest, StreamedWorkbookGivesTheDomainsOfItsRows) {
  for (const std::string& name : kRoundTrips) {
    SCOPED_TRACE(name);
    const StringList from_book = AddressDomains(Fixture(name));
    const StringList from_text = AddressDomains(Fixture(Stem(name) + ".tsv"));
    EXPECT_EQ(Entries(from_book), Entries(from_text));
    for (std::size_t i = 0; i < from_text.Count(); ++i) {
      EXPECT_EQ(from_book.TimesMet(i), from_text.TimesMet(i));
    }
  }
  EXPECT_EQ(Entries(AddressDomains(Fixture("ods.ods"))),
            (test::Lines{"straße.de", "wieder.de"}));
}

TEST(WorkbookTest, LoadTellsTheBytesOfTheWorkbookAndStopsWhenAsked) {
  const std::string path = Fixture("gemeinsame_texte.xlsx");
  const std::uint64_t size = test::ReadBytes(path).size();
  std::uint64_t last_done = 0;
  bool told_while_reading = false;
  StringList list;
  LoadLinesFromFile(list, path, [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_EQ(total, size);
    EXPECT_GE(done, last_done);
    EXPECT_LE(done, total);
    told_while_reading = told_while_reading || done < total;
    last_done = done;
    return true;
  });
  EXPECT_TRUE(told_while_reading);
  EXPECT_EQ(last_done, size);

  StringList kept = ListOf({"alt"});
  EXPECT_THROW(
      LoadLinesFromFile(kept, path,
                        [](std::uint64_t, std::uint64_t) { return false; }),
      Cancelled);
  EXPECT_EQ(Entries(kept), test::Lines{"alt"});
}

// Without a helper thread the strings are read at once; with one or
// without, a string beyond them is named as damage.
TEST(WorkbookTest, SharedStringsWithAndWithoutAHelper) {
  const std::string path = Fixture("gemeinsame_texte.xlsx");
  const internal::HelperStarter no_thread =
      []() -> std::unique_ptr<internal::HelperThread> {
    throw std::system_error(
        std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  for (const internal::HelperStarter& start :
       {internal::HelperStarter(), no_thread}) {
    internal::ZipArchive archive(internal::ArchiveBytes(test::ReadBytes(path)),
                                 path);
    internal::SharedStrings strings(
        archive, *archive.Find("xl/sharedStrings.xml"), start);
    EXPECT_EQ(strings.At(0, "teil"), "Name");
    EXPECT_EQ(FailureOf([&] { strings.At(1000, "teil"); }),
              "Datei " + path +
                  " ist besch\xC3\xA4"
                  "digt: teil");
  }
}

const std::vector<std::string> kRefused = {
    "bombe.xlsx",
    "ueberlappung.xlsx",
    "abgeschnitten.xlsx",
    "verschluesselt.xlsx",
    "alt.xls",
    "kaputt.xlsx",
    "dtd.xlsx",
    "archiv.zip",
    "pruefsumme.xlsx",
};

TEST(WorkbookTest, BadWorkbookIsRefusedWithItsReasonAndChangesNothing) {
  for (const std::string& name : kRefused) {
    SCOPED_TRACE(name);
    const std::string path = Fixture(name);
    const std::string reason =
        test::ReadBytes(Fixture(Stem(name) + ".message"));
    ASSERT_FALSE(reason.empty());
    StringList list = ListOf({"alt"});
    const std::string loaded =
        FailureOf([&] { LoadLinesFromFile(list, path); });
    EXPECT_NE(loaded.find("Datei " + path), std::string::npos) << loaded;
    EXPECT_NE(loaded.find(reason), std::string::npos) << loaded;
    EXPECT_EQ(Entries(list), test::Lines{"alt"});
    EXPECT_EQ(FailureOf([&] { AddressDomains(path); }), loaded);
  }
}

}  // namespace
}  // namespace core
