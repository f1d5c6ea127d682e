#include <windows.h>
#include <gtest/gtest.h>
#include <winioctl.h>

#include <cstdint>
#include <string>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/internal/io/file_io.h"
#include "core/internal/io/unique_file.h"
#include "core/line_files.h"
#include "core/utf16.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

// What reading and writing line files does with what only Windows has:
// text-mode pitfalls, 64-bit offsets, UTF-16 names, files held open by other
// programs, and file attributes.
namespace core {
namespace {

using std::string_literals::operator""s;
using test::Entries;
using test::FailureOf;
using test::FilesIn;
using test::Lines;
using test::ListOf;

class LineFilesWindowsTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

internal::UniqueFile Open(const std::string& path, DWORD access, DWORD share,
                          DWORD disposition) {
  const HANDLE file = CreateFileW(Widen(path).c_str(), access, share, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << path << " " << GetLastError();
  return internal::UniqueFile(file);
}

// Wine tells itself by an export of its own.
bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") !=
         nullptr;
}

// Nothing is read or written in text mode: a lone CR ends a line, Ctrl-Z
// is a byte like any other, and CR LF is written exactly once.
TEST_F(LineFilesWindowsTest, ReadsAndWritesEveryByte) {
  const std::string path = dir_.File("bytes.txt");
  test::WriteBytes(path, "a@b.de\rc@\x1A.de\r\n\x1A\ne@f.de");
  StringList lines;
  LoadLinesFromFile(lines, path);
  EXPECT_EQ(Entries(lines), (Lines{"a@b.de", "c@\x1A.de", "\x1A", "e@f.de"}));
  StringList domains(StringList::Order::kSorted);
  CollectDomains(lines, "", domains);
  SaveLinesToFile(domains, path);
  EXPECT_EQ(test::ReadBytes(path), "\x1A.de\r\nb.de\r\nf.de\r\n");
}

// A file is read from where it stands, also beyond 4 GiB (sparse, so that
// the disk need not hold it).
TEST_F(LineFilesWindowsTest, OffsetsBeyondFourGiB) {
  const std::string path = dir_.File("huge.txt");
  constexpr std::uint64_t kStart = std::uint64_t{5} << 30;
  {
    const internal::UniqueFile file = Open(path, GENERIC_WRITE, 0, CREATE_NEW);
    DWORD returned = 0;
    DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0,
                    &returned, nullptr);
    ASSERT_TRUE(internal::SetPosition(file.get(), kStart));
    ASSERT_TRUE(internal::WriteAll(file.get(), "a@weit.de\r\nb@hinten.de"));
  }
  const internal::UniqueFile file = internal::OpenForReading(path);
  ASSERT_EQ(internal::RegularFileSize(file.get()), kStart + 22);
  ASSERT_TRUE(internal::SetPosition(file.get(), kStart));
  StringList lines;
  LoadLinesFromDescriptor(lines, file.get(), path);
  EXPECT_EQ(Entries(lines), (Lines{"a@weit.de", "b@hinten.de"}));
  ASSERT_TRUE(internal::SetPosition(file.get(), kStart + 11));
  StringList domains(StringList::Order::kSorted);
  CollectDomainsFromDescriptor(file.get(), path, "", domains);
  EXPECT_EQ(Entries(domains), Lines{"hinten.de"});
}

TEST_F(LineFilesWindowsTest, NamesBeyondTheCodePageLoadAndSave) {
  const std::string folder = dir_.File("Straße");
  ASSERT_TRUE(CreateDirectoryW(Widen(folder).c_str(), nullptr));
  const std::string addresses = folder + "\\Kundenliste Müller.txt";
  const std::string domains = folder + "\\Ärger ½ 東京.csv";
  test::WriteBytes(addresses, "a@m\xC3\xBCller.de\r\n");
  StringList lines;
  LoadLinesFromFile(lines, addresses);
  SaveLinesToFile(lines, domains);
  EXPECT_EQ(test::ReadBytes(domains), "a@m\xC3\xBCller.de\r\n");
  EXPECT_EQ(FilesIn(test::PathOf(folder)),
            (Lines{"Kundenliste Müller.txt", "Ärger ½ 東京.csv"}));
}

// A spreadsheet program holds its file open for writing and lets others
// only read: the list still loads, and a save says why it cannot replace it
// and leaves it whole.
TEST_F(LineFilesWindowsTest, FileHeldByAnotherProgramIsNotReplaced) {
  const std::string path = dir_.File("Kunden.csv");
  test::WriteBytes(path, "a@b.de\r\n");
  const internal::UniqueFile held =
      Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  StringList lines;
  LoadLinesFromFile(lines, path);
  EXPECT_EQ(Entries(lines), Lines{"a@b.de"});
  EXPECT_EQ(FailureOf([&] { SaveLinesToFile(ListOf({"neu.de"}), path); }),
            "Datei " + path +
                " kann nicht erstellt werden: Sie ist in einem anderen "
                "Programm geöffnet");
  EXPECT_EQ(test::ReadBytes(path), "a@b.de\r\n");
  EXPECT_EQ(FilesIn(dir_.path()), Lines{"Kunden.csv"});
}

TEST_F(LineFilesWindowsTest, ReadOnlyFileIsNotReplaced) {
  const std::string path = dir_.File("fest.txt");
  test::WriteBytes(path, "alt.de\r\n");
  ASSERT_TRUE(SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string failure =
      FailureOf([&] { SaveLinesToFile(ListOf({"neu.de"}), path); });
  SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(failure, "Datei " + path +
                         " kann nicht erstellt werden: Sie ist "
                         "schreibgeschützt");
  EXPECT_EQ(test::ReadBytes(path), "alt.de\r\n");
  EXPECT_EQ(FilesIn(dir_.path()), Lines{"fest.txt"});
}

// ReplaceFileW() keeps the old file's attributes; wine's drops them.
TEST_F(LineFilesWindowsTest, SaveKeepsAttributes) {
  if (UnderWine()) GTEST_SKIP() << "wine's ReplaceFileW() drops attributes";
  const std::string path = dir_.File("versteckt.txt");
  test::WriteBytes(path, "alt.de\r\n");
  ASSERT_TRUE(SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
  SaveLinesToFile(ListOf({"neu.de"}), path);
  EXPECT_EQ(test::ReadBytes(path), "neu.de\r\n");
  EXPECT_NE(GetFileAttributesW(Widen(path).c_str()) & FILE_ATTRIBUTE_HIDDEN,
            0u);
}

}  // namespace
}  // namespace core
