#include <windows.h>
#include <gtest/gtest.h>
#include <winioctl.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/internal/io/file_io.h"
#include "core/internal/io/unique_file.h"
#include "core/line_files.h"
#include "core/native_file.h"
#include "core/progress.h"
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

// A name from the system comes back to it as the same UTF-16, also with an
// unpaired surrogate, which NTFS allows.
TEST(NameTest, NamesComeBackAsTheyCame) {
  const std::wstring kNames[] = {
      L"liste.txt", L"M\u00fcller \u6771\u4eac.txt", L"\U0001F600.txt",
      std::wstring(L"a") + wchar_t(0xD800) + L".txt",
      std::wstring(L"a") + wchar_t(0xDC00) + wchar_t(0xD83D) + L".txt"};
  for (const std::wstring& name : kNames) {
    EXPECT_EQ(WidenName(NarrowName(name)), name);
  }
  EXPECT_EQ(NarrowName(kNames[1]), Narrow(kNames[1]));
  EXPECT_EQ(NarrowName(kNames[2]), Narrow(kNames[2]));
  EXPECT_EQ(WidenName("a\xFF"
                      "b"),
            L"a\uFFFDb");
}

// Past the old 260-character limit a path takes the \\?\ form, made
// absolute and clean first, since that form skips the system's clean-up.
TEST(NameTest, LongPathsTakeTheLongForm) {
  const std::string folder(250, 'o');
  EXPECT_EQ(SystemPath("C:\\kurz\\liste.txt"), L"C:\\kurz\\liste.txt");
  EXPECT_EQ(SystemPath("C:/a/../" + folder + "/x.txt"),
            L"\\\\?\\C:\\" + Widen(folder) + L"\\x.txt");
  EXPECT_EQ(SystemPath("\\\\server\\share\\" + folder),
            L"\\\\?\\UNC\\server\\share\\" + Widen(folder));
  const std::string already = "\\\\?\\C:\\" + folder;
  EXPECT_EQ(SystemPath(already), Widen(already));
}

TEST_F(LineFilesWindowsTest, LongPathsLoadAndSave) {
  std::string folder = dir_.File("");
  while (folder.size() < 300) {
    folder += std::string(60, 'n') + "\\";
    ASSERT_TRUE(CreateDirectoryW(SystemPath(folder).c_str(), nullptr));
  }
  const std::string addresses = folder + "adressen.txt";
  StringList lines = ListOf({"a@lang.de"});
  SaveLinesToFile(lines, addresses);
  SaveLinesToFile(ListOf({"b@lang.de"}), addresses);
  LoadLinesFromFile(lines, addresses);
  EXPECT_EQ(Entries(lines), Lines{"b@lang.de"});
}

TEST_F(LineFilesWindowsTest, NamesWithLoneSurrogatesStayTheirOwn) {
  const std::wstring odd = dir_.path().wstring() + L"\\a" + wchar_t(0xD800);
  const HANDLE file = CreateFileW(odd.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    GTEST_SKIP() << "this file system refuses unpaired surrogates";
  }
  CloseHandle(file);
  const std::string name = NarrowName(odd);
  SaveLinesToFile(ListOf({"a@b.de"}), name);
  StringList lines;
  LoadLinesFromFile(lines, name);
  EXPECT_EQ(Entries(lines), Lines{"a@b.de"});
  // The U+FFFD that a lossy round trip would give names another file.
  EXPECT_EQ(GetFileAttributesW((dir_.path().wstring() + L"\\a\uFFFD").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

// Windows says why a file cannot be opened; a folder is named as one, not
// as "access denied", which Windows would say.
TEST_F(LineFilesWindowsTest, OpenFailuresSayWhy) {
  const std::string held = dir_.File("gesperrt.txt");
  test::WriteBytes(held, "a@b.de\r\n");
  const internal::UniqueFile holder =
      Open(held, GENERIC_READ, 0, OPEN_EXISTING);
  const std::string missing = dir_.File("fehlt.txt");
  const std::string folder = test::Utf8(dir_.path());
  const struct {
    std::string name;
    std::string failure;
  } kCases[] = {
      {missing, "Datei " + missing +
                    " kann nicht geöffnet werden: Sie wurde nicht gefunden"},
      {held, "Datei " + held +
                 " kann nicht geöffnet werden: Sie ist in einem anderen "
                 "Programm geöffnet"},
      {folder, folder + " ist ein Ordner, keine Datei"},
  };
  for (const auto& test_case : kCases) {
    StringList lines;
    EXPECT_EQ(FailureOf([&] { LoadLinesFromFile(lines, test_case.name); }),
              test_case.failure);
  }
}

// A save onto a symbolic link replaces the file it names, as on Linux.
TEST_F(LineFilesWindowsTest, SaveOntoLinkReplacesItsTarget) {
  const std::string target = dir_.File("liste.txt");
  const std::string link = dir_.File("verknüpfung.txt");
  test::WriteBytes(target, "alt.de\r\n");
  const auto is_link = [&] {
    const DWORD attributes = GetFileAttributesW(Widen(link).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  };
  CreateSymbolicLinkW(Widen(link).c_str(), Widen(target).c_str(),
                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // Wine says it made one, and makes nothing.
  if (!is_link()) GTEST_SKIP() << "no symbolic links here";
  SaveLinesToFile(ListOf({"neu.de"}), link);
  EXPECT_EQ(test::ReadBytes(target), "neu.de\r\n");
  EXPECT_TRUE(is_link());
}

// A save to a pipe that nobody reads waits in its write; stopped, it is
// broken off there and ends as stopped.
TEST_F(LineFilesWindowsTest, StoppedSaveToAStalledPipeEnds) {
  const std::string pipe =
      "\\\\.\\pipe\\domainsammler-" + std::to_string(GetCurrentProcessId());
  const internal::UniqueFile server(
      CreateNamedPipeW(Widen(pipe).c_str(), PIPE_ACCESS_INBOUND,
                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
  ASSERT_NE(server.get(), INVALID_HANDLE_VALUE);
  StringList domains;
  for (int i = 0; i < 100000; ++i) domains.Add("d" + std::to_string(i) + ".de");
  std::atomic<bool> stop{false};
  std::atomic<DWORD> saver{0};
  std::string failure;
  std::thread save([&] {
    saver = GetCurrentThreadId();
    try {
      SaveLinesToFile(domains, pipe,
                      [&](std::uint64_t, std::uint64_t) { return !stop; });
    } catch (const Cancelled&) {
      failure = "stopped";
    }
  });
  // Nothing reads: once bytes have come, the save waits in its write.
  DWORD waiting = 0;
  while (!PeekNamedPipe(server.get(), nullptr, 0, nullptr, &waiting, nullptr) ||
         waiting == 0) {
    std::this_thread::yield();
  }
  stop = true;
  const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, saver);
  ASSERT_NE(thread, nullptr);
  while (WaitForSingleObject(thread, 50) == WAIT_TIMEOUT) {
    BreakOffPipeWrite(save.get_id());
  }
  CloseHandle(thread);
  save.join();
  EXPECT_EQ(failure, "stopped");
}

}  // namespace
}  // namespace core
