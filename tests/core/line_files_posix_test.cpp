#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/line_files.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

// What reading and writing line files does with what only POSIX systems
// have: pipes by name, devices, permission bits, symlinks, attributes and
// resource limits.
namespace core {
namespace {

using std::string_literals::operator""s;
using test::Entries;
using test::FailureOf;
using test::FilesIn;
using test::Lines;
using test::ListOf;

class LineFilesPosixTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

// A pipe has no size up front, so the block must grow while reading.
TEST_F(LineFilesPosixTest, LoadReadsStreamsToTheEnd) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([write_end = ends[1]] {
    const std::string line = "user@example.com\r\n";
    for (int i = 0; i < 20000; ++i) {
      ASSERT_EQ(write(write_end, line.data(), line.size()),
                static_cast<ssize_t>(line.size()));
    }
    close(write_end);
  });
  StringList list;
  LoadLinesFromFile(list, "/dev/fd/" + std::to_string(ends[0]));
  writer.join();
  close(ends[0]);
  ASSERT_EQ(list.Count(), 20000u);
  EXPECT_EQ(list[19999], "user@example.com");
}

// A named pipe is waited for until its writer comes, and the wait can be
// stopped: neither the open nor the read may block a stop.
TEST_F(LineFilesPosixTest, PipeIsWaitedForAndWaitCanBeStopped) {
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  StringList list = ListOf({"kept"});
  int asked = 0;
  EXPECT_THROW(LoadLinesFromFile(list, fifo,
                                 [&asked](std::uint64_t, std::uint64_t) {
                                   return ++asked < 3;
                                 }),
               Cancelled);
  EXPECT_EQ(Entries(list), Lines{"kept"});

  std::thread writer([&fifo] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    test::WriteBytes(fifo, "late@writer.de\n");
  });
  LoadLinesFromFile(list, fifo,
                    [](std::uint64_t, std::uint64_t) { return true; });
  writer.join();
  EXPECT_EQ(Entries(list), Lines{"late@writer.de"});
}

// A device like /dev/zero never ends, but its text ends at its first byte;
// a pipe is read on past the NUL, so that its writer is not cut off.
TEST_F(LineFilesPosixTest, TextEndsAtNulButPipeWriterIsNotCutOff) {
  StringList list = ListOf({"old"});
  LoadLinesFromFile(list, "/dev/zero");
  EXPECT_EQ(Entries(list), Lines{});
  StringList domains(StringList::Order::kSorted);
  CollectDomainsFromFile("/dev/zero", "", domains);
  EXPECT_EQ(Entries(domains), Lines{});

  for (const bool streamed : {false, true}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    bool all_written = true;
    std::thread writer([write_end = ends[1], &all_written] {
      const std::string text = "a@b.de\n\0"s + std::string(1 << 20, 'x');
      all_written = write(write_end, text.data(), text.size()) ==
                    static_cast<ssize_t>(text.size());
      close(write_end);
    });
    const std::string name = "/dev/fd/" + std::to_string(ends[0]);
    StringList read(streamed ? StringList::Order::kSorted
                             : StringList::Order::kAsAdded);
    if (streamed) {
      CollectDomainsFromFile(name, "", read);
    } else {
      LoadLinesFromFile(read, name);
    }
    writer.join();
    close(ends[0]);
    EXPECT_TRUE(all_written);
    EXPECT_EQ(Entries(read), Lines{streamed ? "b.de" : "a@b.de"});
  }
}

// Files of 16 MiB or more are read in parts at once.
TEST_F(LineFilesPosixTest, LargeFileLoadsAsItsTextReads) {
  std::string text;
  for (int i = 0; text.size() < (20u << 20); ++i) {
    text += "user" + std::to_string(i) + (i % 3 == 0 ? "@a.de\r\n" : "@b.de\n");
  }
  std::string with_nul = text;
  with_nul[with_nul.size() - 1000] = '\0';
  for (const std::string& bytes : {text, with_nul}) {
    const std::string path = dir_.File("big.txt");
    test::WriteBytes(path, "skipped\n" + bytes);
    StringList expected;
    LoadLinesFromText(expected, bytes);
    StringList loaded;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char skipped[8];
    ASSERT_EQ(read(fd, skipped, 8), 8);  // the load goes on from here
    LoadLinesFromDescriptor(loaded, fd, path);
    close(fd);
    ASSERT_EQ(loaded.Count(), expected.Count());
    for (std::size_t i = 0; i < expected.Count(); ++i) {
      ASSERT_EQ(loaded[i], expected[i]) << i;
    }
  }
}

TEST_F(LineFilesPosixTest, DeviceThatRefusesBytesGivesStreamWriteError) {
  // A long list is written in blocks: each block's write is checked too.
  for (const StringList& list :
       {ListOf({"a"}), ListOf(Lines(100'000, "a.de"))}) {
    EXPECT_EQ(FailureOf([&] { SaveLinesToFile(list, "/dev/full"); }),
              "Stream-Schreibfehler")
        << list.Count();
  }
}

TEST_F(LineFilesPosixTest, SaveKeepsPermissionsAndFollowsSymlinks) {
  const std::string target = dir_.File("domains.txt");
  const std::string link = dir_.File("link.txt");
  test::WriteBytes(target, "old\r\n");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  std::filesystem::create_symlink(target, link);

  SaveLinesToFile(ListOf({"new"}), link);

  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(test::ReadBytes(target), "new\r\n");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FilesIn(dir_.path()), (Lines{"domains.txt", "link.txt"}));
}

[[noreturn]] void ExitWithFailureOf(const std::function<void()>& operation) {
  const std::string message = FailureOf(operation);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(message == "no failure" ? 0 : 3);
}

// A new list gets the mode of any new file, and learning it changes
// nothing that another thread could see.
TEST_F(LineFilesPosixTest, NewFileTakesTheModeTheUmaskGives) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    const std::string path = dir_.File("new-" + std::to_string(mask));
    const mode_t before = umask(mask);
    SaveLinesToFile(ListOf({"a"}), path);
    EXPECT_EQ(umask(before), mask);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << mask;
  }
}

// An extended attribute (an ACL is one) stays with the replaced file.
TEST_F(LineFilesPosixTest, SaveKeepsExtendedAttributes) {
  const std::string tagged = dir_.File("tagged.txt");
  test::WriteBytes(tagged, "old\r\n");
  const std::string tag = "kunden";
  if (setxattr(tagged.c_str(), "user.liste", tag.data(), tag.size(), 0) != 0) {
    GTEST_SKIP() << "no user.* attributes on this filesystem";
  }
  SaveLinesToFile(ListOf({"new"}), tagged);
  EXPECT_EQ(test::ReadBytes(tagged), "new\r\n");
  char kept[16] = {};
  EXPECT_EQ(getxattr(tagged.c_str(), "user.liste", kept, sizeof kept),
            static_cast<ssize_t>(tag.size()));
  EXPECT_EQ(std::string(kept), tag);
}

// A file size limit makes the system accept only part of the block, as a
// full disk would.
TEST_F(LineFilesPosixTest, ShortWriteKeepsOldFileAndLeavesNoTrace) {
  const std::string path = dir_.File("domains.txt");
  test::WriteBytes(path, "old.de\r\n");
  const StringList list = ListOf(Lines(1000, "some-domain.example"));
  EXPECT_EXIT(ExitWithFailureOf([&] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{4096, 4096};
                setrlimit(RLIMIT_FSIZE, &limit);
                SaveLinesToFile(list, path);
              }),
              testing::ExitedWithCode(3), "Stream-Schreibfehler");
  EXPECT_EQ(test::ReadBytes(path), "old.de\r\n");
  EXPECT_EQ(FilesIn(dir_.path()), Lines{"domains.txt"});
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A file larger than the memory the process may have: a clear message, and
// the list as it was. (The sanitizers reserve too much address space for
// such a limit.)
TEST_F(LineFilesPosixTest, FileLargerThanMemoryReportsOutOfMemory) {
  const std::string path = dir_.File("huge.txt");
  test::WriteBytes(path, "a@b.de\n");
  std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
  EXPECT_EXIT(ExitWithFailureOf([&] {
                const rlimit limit{512 << 20, 512 << 20};
                setrlimit(RLIMIT_AS, &limit);
                StringList list = ListOf({"kept"});
                try {
                  LoadLinesFromFile(list, path);
                } catch (const Failure&) {
                  if (Entries(list) != Lines{"kept"}) std::exit(5);
                  throw;
                }
              }),
              testing::ExitedWithCode(3), "Zu wenig Arbeitsspeicher");
}
#endif

// Permission bits do not bind root, so these run as an ordinary user.
void DropRoot() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
    std::exit(4);
  }
}

TEST_F(LineFilesPosixTest, ReadOnlyFileIsNotReplaced) {
  const std::string path = dir_.File("locked.txt");
  test::WriteBytes(path, "old\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(test::Utf8(dir_.path()).c_str(), 0777), 0);
  EXPECT_EXIT(ExitWithFailureOf([&] {
                DropRoot();
                SaveLinesToFile(ListOf({"new"}), path);
              }),
              testing::ExitedWithCode(3), "kann nicht erstellt werden");
  EXPECT_EQ(test::ReadBytes(path), "old\r\n");
}

TEST_F(LineFilesPosixTest, FolderWithoutNewFilesIsWrittenInPlace) {
  const std::string path = dir_.File("open.txt");
  test::WriteBytes(path, "old\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(test::Utf8(dir_.path()).c_str(), 0555), 0);
  EXPECT_EXIT(ExitWithFailureOf([&] {
                DropRoot();
                SaveLinesToFile(ListOf({"new"}), path);
              }),
              testing::ExitedWithCode(0), "no failure");
  chmod(test::Utf8(dir_.path()).c_str(), 0755);
  EXPECT_EQ(test::ReadBytes(path), "new\r\n");
}

}  // namespace
}  // namespace core
