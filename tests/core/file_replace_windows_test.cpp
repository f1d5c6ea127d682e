#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "core/failure.h"
#include "core/internal/io/file_io_windows.h"
#include "core/internal/io/save_signals.h"
#include "core/line_files.h"
#include "core/utf16.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

// What a save leaves where when the system calls that move its files fail
// as they do on Windows, around virus scanners, sync clients and full
// disks; wine never fails them, so the tests put in their own.
namespace core::internal {
namespace {

using test::FailureOf;
using test::FilesIn;
using test::Lines;
using test::ListOf;

using ReplaceCall =
    std::function<BOOL(LPCWSTR target, LPCWSTR replacement, LPCWSTR backup)>;
using MoveCall = std::function<BOOL(LPCWSTR from, LPCWSTR to)>;

// What the fakes below do; empty ones call the system.
ReplaceCall replace;
MoveCall move;
std::function<BOOL(HANDLE file)> write;  // nonzero to let the write through
std::function<BOOL(FILE_INFO_BY_HANDLE_CLASS kind)> set_information;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL RealReplace(LPCWSTR target, LPCWSTR replacement, LPCWSTR backup) {
  return ReplaceFileW(target, replacement, backup, 0, nullptr, nullptr);
}

BOOL RealMove(LPCWSTR from, LPCWSTR to) {
  return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING);
}

// Fails with `error` `times` times, then replaces.
ReplaceCall FailingTimes(DWORD error, int times) {
  return [=, left = times](LPCWSTR target, LPCWSTR replacement,
                           LPCWSTR backup) mutable {
    return left-- > 0 ? Fail(error) : RealReplace(target, replacement, backup);
  };
}

// Moves the old file to the backup, then stops with `error`, as Windows
// does when it cannot move the new one in.
ReplaceCall StoppingHalfWay(DWORD error) {
  return [=](LPCWSTR target, LPCWSTR, LPCWSTR backup) {
    RealMove(target, backup);
    return Fail(error);
  };
}

class FileReplaceWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Calls();
    Calls().replace_file = [](LPCWSTR target, LPCWSTR replacement,
                              LPCWSTR backup, DWORD, LPVOID, LPVOID) {
      ++replaces_;
      return replace ? replace(target, replacement, backup)
                     : RealReplace(target, replacement, backup);
    };
    Calls().move_file = [](LPCWSTR from, LPCWSTR to, DWORD) {
      return move ? move(from, to) : RealMove(from, to);
    };
    Calls().write_file = [](HANDLE file, LPCVOID bytes, DWORD size,
                            LPDWORD written, LPOVERLAPPED at) {
      if (write && !write(file)) return FALSE;
      return WriteFile(file, bytes, size, written, at);
    };
    Calls().set_file_information = [](HANDLE file,
                                      FILE_INFO_BY_HANDLE_CLASS kind,
                                      LPVOID info, DWORD size) {
      if (set_information && !set_information(kind)) return FALSE;
      return SetFileInformationByHandle(file, kind, info, size);
    };
    Calls().sleep = [](DWORD) {};
    replaces_ = 0;
  }
  void TearDown() override {
    Calls() = saved_;
    replace = {};
    move = {};
    write = {};
    set_information = {};
  }

  // Saves `domains` over a list holding "alt.de"; the failure's message, or
  // "no failure".
  std::string SaveOverOldList(const Lines& domains = {"neu.de"}) {
    test::WriteBytes(target_, "alt.de\r\n");
    return FailureOf([&] { SaveLinesToFile(ListOf(domains), target_); });
  }

  std::string Cannot(std::string_view reason = {}) const {
    return Failure::CannotCreate(target_, reason).what();
  }

  // Saves "neu.de" over a list holding "alt.de" in a child process that
  // `arrange` makes end with `exit_code` during the save; the old list is
  // then whole and alone in its folder.
  static void ExpectEndLeavesOldList(const char* folder, int exit_code,
                                     void (*arrange)()) {
    const test::TempDir dir(folder, ::testing::internal::InDeathTestChild());
    const std::string target = dir.File("Domänen.txt");
    test::WriteBytes(target, "alt.de\r\n");
    EXPECT_EXIT(
        {
          arrange();
          SaveLinesToFile(ListOf({"neu.de"}), target);
        },
        ::testing::ExitedWithCode(exit_code), "");
    EXPECT_EQ(test::ReadBytes(target), "alt.de\r\n");
    EXPECT_EQ(FilesIn(dir.path()), Lines{"Domänen.txt"});
  }

  static inline int replaces_ = 0;
  WindowsCalls saved_;
  test::TempDir dir_;
  const std::string target_ = dir_.File("Domänen.txt");
};

// Every refusal of ReplaceFileW() that Windows knows, with what then lies
// under the target's name; nothing else is left in the folder.
TEST_F(FileReplaceWindowsTest, RefusedReplaceLeavesOneWholeList) {
  const struct {
    const char* state;
    ReplaceCall replace;
    std::string bytes;
    std::string failure;
  } kCases[] = {
      {"scanner holds the file a moment",
       FailingTimes(ERROR_SHARING_VIOLATION, 3), "neu.de\r\n", "no failure"},
      {"scanner holds it on", FailingTimes(ERROR_SHARING_VIOLATION, 1000),
       "alt.de\r\n", Cannot("Sie ist in einem anderen Programm geöffnet")},
      {"access denied a moment", FailingTimes(ERROR_ACCESS_DENIED, 3),
       "neu.de\r\n", "no failure"},
      // A folder that lets files be written but not removed: in place.
      {"access denied for good", FailingTimes(ERROR_ACCESS_DENIED, 1000),
       "neu.de\r\n", "no failure"},
      {"old file cannot go a moment",
       FailingTimes(ERROR_UNABLE_TO_REMOVE_REPLACED, 3), "neu.de\r\n",
       "no failure"},
      {"old file cannot go for good",
       FailingTimes(ERROR_UNABLE_TO_REMOVE_REPLACED, 1000), "alt.de\r\n",
       Cannot()},
      {"new file cannot be renamed, names kept",
       FailingTimes(ERROR_UNABLE_TO_MOVE_REPLACEMENT, 1), "neu.de\r\n",
       "no failure"},
      {"old list in the backup, new one not moved",
       StoppingHalfWay(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), "neu.de\r\n",
       "no failure"},
      {"old list in the backup, new one not renamed",
       StoppingHalfWay(ERROR_UNABLE_TO_MOVE_REPLACEMENT), "neu.de\r\n",
       "no failure"},
      {"target removed meanwhile",
       [](LPCWSTR target, LPCWSTR, LPCWSTR) {
         DeleteFileW(target);
         return Fail(ERROR_FILE_NOT_FOUND);
       },
       "neu.de\r\n", "no failure"},
      {"no replace on the file system",
       FailingTimes(ERROR_INVALID_FUNCTION, 1000), "neu.de\r\n", "no failure"},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.state);
    replace = test_case.replace;
    EXPECT_EQ(SaveOverOldList(), test_case.failure);
    EXPECT_EQ(test::ReadBytes(target_), test_case.bytes);
    EXPECT_EQ(FilesIn(dir_.path()), Lines{"Domänen.txt"});
  }
}

// A passing refusal is tried again for about a second, no longer.
TEST_F(FileReplaceWindowsTest, PassingRefusalsAreRetriedABoundedTime) {
  replace = FailingTimes(ERROR_SHARING_VIOLATION, 1000);
  SaveOverOldList();
  EXPECT_EQ(replaces_, 20);
}

// Where neither list can go back under the target's name, the box says
// where both lie, and both stay whole.
TEST_F(FileReplaceWindowsTest, ListsThatCannotGoBackAreNamed) {
  replace = StoppingHalfWay(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
  move = [](LPCWSTR, LPCWSTR) { return Fail(ERROR_ACCESS_DENIED); };
  const std::string failure = SaveOverOldList();
  const Lines left = FilesIn(dir_.path());
  ASSERT_EQ(left.size(), 2u);
  const std::string first = dir_.File(left[0]);
  const std::string second = dir_.File(left[1]);
  const bool new_first = test::ReadBytes(first) == "neu.de\r\n";
  const std::string& new_list = new_first ? first : second;
  const std::string& old_list = new_first ? second : first;
  EXPECT_EQ(test::ReadBytes(new_list), "neu.de\r\n");
  EXPECT_EQ(test::ReadBytes(old_list), "alt.de\r\n");
  EXPECT_EQ(failure, Cannot("Die neue Liste liegt unter " + new_list +
                            ", die alte unter " + old_list));
}

TEST_F(FileReplaceWindowsTest, OldListGoesBackWhenTheNewCannot) {
  replace = StoppingHalfWay(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
  // The new list's move fails; the old one's works.
  move = [moves = 0](LPCWSTR from, LPCWSTR to) mutable {
    return ++moves == 1 ? Fail(ERROR_ACCESS_DENIED) : RealMove(from, to);
  };
  EXPECT_EQ(SaveOverOldList(), Cannot());
  EXPECT_EQ(test::ReadBytes(target_), "alt.de\r\n");
  EXPECT_EQ(FilesIn(dir_.path()), Lines{"Domänen.txt"});
}

// No room for the new list beside the old one: it is written in the old
// one's place only with its room taken first, and never leaves half a list.
TEST_F(FileReplaceWindowsTest, FullDiskKeepsOldList) {
  write = [](HANDLE) { return Fail(ERROR_DISK_FULL); };
  set_information = [](FILE_INFO_BY_HANDLE_CLASS kind) {
    return kind != FileAllocationInfo || Fail(ERROR_DISK_FULL);
  };
  const Lines longer = {"neu.de", "zwei.de"};
  EXPECT_EQ(SaveOverOldList(longer), Cannot("Der Datenträger ist voll"));
  EXPECT_EQ(test::ReadBytes(target_), "alt.de\r\n");
  EXPECT_EQ(FilesIn(dir_.path()), Lines{"Domänen.txt"});

  set_information = {};  // the room is there, the write fails all the same
  EXPECT_EQ(SaveOverOldList(longer),
            "Stream-Schreibfehler: Der Datenträger ist voll");
  EXPECT_EQ(test::ReadBytes(target_), "alt.de\r\n");
  EXPECT_EQ(FilesIn(dir_.path()), Lines{"Domänen.txt"});
}

TEST_F(FileReplaceWindowsTest, NewFileIsWrittenWhereNoMoveWorks) {
  move = [](LPCWSTR, LPCWSTR) { return Fail(ERROR_ACCESS_DENIED); };
  SaveLinesToFile(ListOf({"neu.de"}), target_);
  EXPECT_EQ(test::ReadBytes(target_), "neu.de\r\n");
  EXPECT_EQ(FilesIn(dir_.path()), Lines{"Domänen.txt"});
}

// A save killed while it writes leaves the old list and nothing else: the
// new one is marked to go when its handle closes.
TEST_F(FileReplaceWindowsTest, KilledSaveLeavesNothing) {
  ExpectEndLeavesOldList("domainsammler-killed-save", 7, [] {
    write = [](HANDLE) -> BOOL {
      TerminateProcess(GetCurrentProcess(), 7);
      return FALSE;
    };
  });
}

// Between two tries of a refused replace the new list is still marked to
// go when its handle closes: a kill then leaves the old list alone.
TEST_F(FileReplaceWindowsTest, SaveKilledBetweenTriesLeavesNothing) {
  ExpectEndLeavesOldList("domainsammler-killed-retry", 7, [] {
    replace = FailingTimes(ERROR_SHARING_VIOLATION, 1);
    Calls().sleep = [](DWORD) { TerminateProcess(GetCurrentProcess(), 7); };
  });
}

// Ctrl+C between two tries undoes the save and ends the program at once,
// before any further step of the save: the handler never hands the save
// back to a program that the system then ends half-way through a rename.
TEST_F(FileReplaceWindowsTest, CtrlCBetweenTriesEndsBeforeTheNextStep) {
  ExpectEndLeavesOldList("domainsammler-ctrl-c-retry",
                         static_cast<int>(STATUS_CONTROL_C_EXIT), [] {
                           static PHANDLER_ROUTINE handler = nullptr;
                           SaveSignalGuard::Enable();
                           Calls().set_console_ctrl_handler =
                               [](PHANDLER_ROUTINE routine, BOOL add) -> BOOL {
                             handler = add ? routine : nullptr;
                             return TRUE;
                           };
                           replace = FailingTimes(ERROR_SHARING_VIOLATION, 1);
                           // The system runs the handler on a thread of its
                           // own; had it returned, the save would go on.
                           Calls().sleep = [](DWORD) {
                             std::thread([] { handler(CTRL_C_EVENT); }).join();
                             ExitProcess(1);
                           };
                         });
}

}  // namespace
}  // namespace core::internal
