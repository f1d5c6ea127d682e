#include "core/line_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/internal/store/line_splitting.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

// What reading and writing line files does on every system.
namespace core {
namespace {

using std::string_literals::operator""s;
using test::Entries;
using test::FailureOf;
using test::FilesIn;
using test::Lines;
using test::ListOf;

class LineFilesTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so tests that use the same name, such as
  // in.txt, do not meet each other's files.
  test::TempDir dir_;
};

struct ReadCase {
  // Cases with a NUL inside need the s suffix; built from a plain literal, the string would end at
  // that NUL.
  std::string bytes;
  Lines lines;
};

// CR, LF and CR LF each end one line, but LF CR is two ends: "a\n\r" gives "a" and an empty line.
// An end at the very end of the text starts no further line, so "\n" is one empty line, not two.
// Spaces, tabs and a byte-order mark stay in the entry, and the first NUL ends the text.
TEST_F(LineFilesTest, LoadSplitsAtEveryLineEnd) {
  const std::vector<ReadCase> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\r", {"a", ""}},
      {"\n", {""}},
      {" a \t\r\n\tb ", {" a \t", "\tb "}},
      {"a\nb\0c\nd"s, {"a", "b"}},
      {"\xEF\xBB\xBFx@y.de\r\n", {"\xEF\xBB\xBFx@y.de"}},
      {"\xFF\xFEx\0@\0y\0"s, {"\xFF\xFEx"}},
      {"a long line without an end, longer than eight bytes",
       {"a long line without an end, longer than eight bytes"}},
  };
  for (const ReadCase& c : cases) {
    const std::string path = dir_.File("in.txt");
    test::WriteBytes(path, c.bytes);
    // Starts filled, so that a load which appended to the list instead of replacing its entries
    // would be noticed.
    StringList list = ListOf({"old"});
    LoadLinesFromFile(list, path);
    EXPECT_EQ(Entries(list), c.lines) << testing::PrintToString(c.bytes);
    // Pasted text reads as a file holding it.
    StringList pasted = ListOf({"old"});
    LoadLinesFromText(pasted, c.bytes);
    EXPECT_EQ(Entries(pasted), c.lines) << testing::PrintToString(c.bytes);
    // Texts of 4 GiB or more keep their line starts in 64 bits.
    const internal::LineTable wide(internal::TextOf(c.bytes), 0);
    Lines split;
    for (std::size_t i = 0; i < wide.Count(); ++i) split.emplace_back(wide[i]);
    EXPECT_EQ(split, c.lines) << testing::PrintToString(c.bytes);
  }
}

// A text large enough to be split in two parts at once, with a CR LF where
// it is cut and every kind of line end around it, splits as a byte-by-byte
// reading does.
TEST(LineTableTest, LargeTextSplitsAsByteByByteReading) {
  // The fixed seed gives the same text on every run, so a failure can be repeated.
  std::mt19937 random(17);
  // Two of the nine characters are line ends, which makes lines short and brings empty lines and
  // chance CR LF pairs throughout the text.
  const std::string_view alphabet = "abcdefg\r\n";
  std::string text(17 << 20, ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  // Three bytes replace three, so the size stays 17,825,792: the x lands at offset 8,912,896, with
  // the CR and LF right behind it.
  text.replace(text.size() / 2, 3, "x\r\n");
  // These views point into text, which must not change from here on.
  std::vector<std::string_view> expected;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    expected.push_back(std::string_view(text).substr(start, i - start));
    // Steps over the LF of a pair, which would otherwise count as a second, empty line. The bound
    // matters when the CR is the last byte.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A last line without an end counts only if it has bytes: "a\n" is one line, "a\nb" two.
  if (start < text.size())
    expected.push_back(std::string_view(text).substr(start));
  const internal::LineTable table(text);
  ASSERT_EQ(table.Count(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Compares addresses, not characters: the table has to hand out views into the text itself, at
    // the same place even for empty lines.
    ASSERT_EQ(table[i].data(), expected[i].data()) << "line " << i;
    ASSERT_EQ(table[i].size(), expected[i].size()) << "line " << i;
  }
}

// The second load replaces what the first one added, leaving two entries and not four.
TEST_F(LineFilesTest, LoadingTwiceGivesOneCopy) {
  const std::string path = dir_.File("in.txt");
  test::WriteBytes(path, "a@b.de\r\nc@d.de\r\n");
  StringList list;
  LoadLinesFromFile(list, path);
  LoadLinesFromFile(list, path);
  EXPECT_EQ(Entries(list), (Lines{"a@b.de", "c@d.de"}));
}

// Notepad's "Unicode" files: read as their text in address mode, and named
// as UTF-16 either way. There a NUL ends a line; the rule of lines ends the
// text at it.
TEST_F(LineFilesTest, Utf16FileReadsAsTextWhenAsked) {
  const struct {
    std::string bytes;
    bool as_text;
    Lines lines;
    bool utf16;
  } cases[] = {
      {std::string("\xFF\xFE"
                   "a\0@\0\xFC\0.\0d\0e\0\r\0\n\0b\0",
                   20),
       true,
       {"a@\xC3\xBC.de", "b"},
       true},
      {std::string("\xFE\xFF\0a\0@\0b\0\n\0\0\0x", 14),
       true,
       {"a@b", "", "x"},
       true},
      {std::string("\xFF\xFE"
                   "a\0@\0b\0",
                   8),
       false,
       {"\xFF\xFE"
        "a"},
       true},
      {std::string("a@b\0c\nd", 7), true, {"a@b", "c", "d"}, false},
      {std::string("a@b\0c\nd", 7), false, {"a@b"}, false},
  };
  const std::string path = dir_.File("in.txt");
  for (const auto& c : cases) {
    test::WriteBytes(path, c.bytes);
    StringList list;
    EXPECT_EQ(LoadLinesFromFile(list, path, Progress(), c.as_text).utf16,
              c.utf16);
    EXPECT_EQ(Entries(list), c.lines);
  }
}

TEST_F(LineFilesTest, LoadTellsBytesReadAndCanBeStopped) {
  const std::string path = dir_.File("big.txt");
  test::WriteBytes(path, std::string(40 << 20, 'x') + "\n");
  StringList list = ListOf({"kept"});
  std::vector<std::uint64_t> done;
  EXPECT_THROW(
      LoadLinesFromFile(list, path,
                        [&done](std::uint64_t bytes, std::uint64_t total) {
                          EXPECT_EQ(total, (40u << 20) + 1);
                          done.push_back(bytes);
                          // Goes on after the first report, at 0 bytes, and stops at the next one,
                          // hence exactly two calls.
                          return bytes == 0;
                        }),
      Cancelled);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0], 0u);
  // How much is read between two reports is left open; the second must only show progress and stay
  // within the 41,943,041 bytes of the file.
  EXPECT_GT(done[1], 0u);
  EXPECT_LE(done[1], (40u << 20) + 1);
  EXPECT_EQ(Entries(list), Lines{"kept"});
}

// Each failure says why: a missing file, a folder, a pattern that a shell
// left as it stood.
TEST_F(LineFilesTest, LoadFailureSaysWhyAndLeavesListUnchanged) {
  const std::string missing = dir_.File("missing.txt");
  const std::string folder = test::Utf8(dir_.path());
  const std::string pattern = dir_.File("*.xyz");
  // The braced list needs one common type, so each message has to be a std::string, like the
  // paths.
  for (const auto& [path, message] :
       {std::pair{missing, test::MissingFileMessage(missing)},
        std::pair{folder, folder + " ist ein Ordner, keine Datei"},
        std::pair{pattern, "Keine Datei passt zu " + pattern}}) {
    StringList list = ListOf({"kept"});
    EXPECT_EQ(FailureOf([&] { LoadLinesFromFile(list, path); }), message);
    EXPECT_EQ(Entries(list), Lines{"kept"});
  }
}

TEST_F(LineFilesTest, LoadStopsWhereListRefuses) {
  const std::string path = dir_.File("in.txt");
  test::WriteBytes(path, "a\nb\nc\n");
  // The list takes two entries at most, so "c" is refused. Nothing is rolled back here: the lines
  // before the refusal stay.
  StringList list(StringList::Order::kAsAdded, 2);
  EXPECT_EQ(FailureOf([&] { LoadLinesFromFile(list, path); }),
            "Zeile kann nicht eingefügt werden");
  EXPECT_EQ(Entries(list), (Lines{"a", "b"}));
}

TEST_F(LineFilesTest, SaveWritesCrLfAfterEveryEntry) {
  const std::string path = dir_.File("out.txt");
  SaveLinesToFile(ListOf({"b.de", "", "a.de"}), path);
  EXPECT_EQ(test::ReadBytes(path), "b.de\r\n\r\na.de\r\n");
  // An empty list still saves: the earlier content goes and a file of no bytes remains.
  SaveLinesToFile(ListOf({}), path);
  EXPECT_EQ(test::ReadBytes(path), "");
  EXPECT_EQ(FilesIn(dir_.path()), Lines{"out.txt"});
}

// A long list is written in blocks formatted on several threads; lines too
// long for a block, the first and the last among them, go out all the same.
TEST_F(LineFilesTest, SaveWritesEveryLineOfALongList) {
  std::mt19937 random(3);
  Lines lines(200'003);
  for (std::string& line : lines)
    line.assign(random() % 40, 'a' + random() % 26);
  for (const std::size_t at : {std::size_t{0}, std::size_t{4095},
                               std::size_t{70'000}, lines.size() - 1}) {
    lines[at].assign((std::size_t{300} << 10) + at % 7, 'x');
  }
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  const std::string path = dir_.File("long.txt");
  SaveLinesToFile(ListOf(lines), path);
  const std::string saved = test::ReadBytes(path);
  EXPECT_EQ(saved.size(), expected.size());
  EXPECT_EQ(std::mismatch(saved.begin(), saved.end(), expected.begin(),
                          expected.end())
                    .first -
                saved.begin(),
            saved.size())
      << "the first byte that differs";
}

TEST_F(LineFilesTest, SavedListLoadsBackTheSame) {
  const std::string path = dir_.File("round.txt");
  // Outer spaces and a lone \xE4, which is not valid UTF-8, must pass through unchanged. The empty
  // last entry survives because it is written as a CR LF of its own.
  const Lines lines = {"a.de", " b.de ", "\xE4.de", ""};
  SaveLinesToFile(ListOf(lines), path);
  StringList loaded;
  LoadLinesFromFile(loaded, path);
  EXPECT_EQ(Entries(loaded), lines);
}

TEST_F(LineFilesTest, SaveIntoMissingFolderNamesTheFileAndFolder) {
  const std::string no_folder = dir_.File("missing/out.txt");
  EXPECT_EQ(FailureOf([&] { SaveLinesToFile(ListOf({"a"}), no_folder); }),
            "Datei " + no_folder + " kann nicht erstellt werden: Der Ordner " +
                dir_.File("missing") + " existiert nicht");
}

// A second name of the file sees the new list: it cannot be replaced beside
// itself, so it is written in place.
TEST_F(LineFilesTest, SaveKeepsHardLinks) {
  const std::string target = dir_.File("domains.txt");
  const std::string second = dir_.File("second-name.txt");
  test::WriteBytes(target, "old\r\n");
  std::filesystem::create_hard_link(test::PathOf(target), test::PathOf(second));
  // Grows the file from 5 to 16 bytes. Reading through the second name shows that both still share
  // one file; a new file moved over the target would leave "old" there.
  SaveLinesToFile(ListOf({"new", "longer.de"}), target);
  EXPECT_EQ(test::ReadBytes(second), "new\r\nlonger.de\r\n");
  // Writing in place must also cut the file to its new length, or the 16 old bytes would remain.
  SaveLinesToFile(ListOf({}), target);
  EXPECT_EQ(test::ReadBytes(second), "");
  EXPECT_EQ(FilesIn(dir_.path()), (Lines{"domains.txt", "second-name.txt"}));
}

}  // namespace
}  // namespace core
