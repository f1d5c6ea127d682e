#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/internal/io/file_io.h"
#include "core/internal/io/file_io_windows.h"
#include "core/internal/io/save_signals.h"
#include "core/utf16.h"
#include "tests/support/temp_dir.h"

namespace core::internal {
namespace {

// Ctrl+C, Ctrl+Break or a closed console in the middle of a save undo
// what the save registered, then end the program as the system would. A
// test program has no console of its own, so the test calls the handler
// that the guard hands to the system.
PHANDLER_ROUTINE handler = nullptr;

// What the system does on a console event: the handlers run on a thread
// of their own, and where none takes the event, the program ends.
[[noreturn]] void SendEvent(DWORD event) {
  BOOL taken = FALSE;
  std::thread([&] { taken = handler != nullptr && handler(event); }).join();
  ExitProcess(taken ? 0 : STATUS_CONTROL_C_EXIT);
}

class SaveSignalsWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Calls();
    Calls().set_console_ctrl_handler = [](PHANDLER_ROUTINE routine,
                                          BOOL add) -> BOOL {
      handler = add ? routine : nullptr;
      return TRUE;
    };
    SaveSignalGuard::Enable();
  }
  void TearDown() override { Calls() = saved_; }

  WindowsCalls saved_;
  const test::TempDir dir_{"domainsammler-save-signals",
                           ::testing::internal::InDeathTestChild()};
};

constexpr int kEnded = static_cast<int>(STATUS_CONTROL_C_EXIT);

TEST_F(SaveSignalsWindowsTest, EventRemovesRegisteredFile) {
  const std::string path = dir_.File(".ds-partial");
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
    EXPECT_EXIT(
        {
          SaveSignalGuard guard;
          // Open as a save holds its sibling, which the handler removes all
          // the same.
          const HANDLE file = CreateFileW(
              WidenName(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
          WriteAll(file, "half a list");
          guard.RemoveOnSignal(path);
          SendEvent(event);
        },
        ::testing::ExitedWithCode(kEnded), "");
    EXPECT_EQ(test::FilesIn(dir_.path()), std::vector<std::string>{}) << event;
  }
}

// The undo writes through the handle registered for it, never the one the
// save writes through, which the saver may be held in.
TEST_F(SaveSignalsWindowsTest, EventPutsOldBytesBack) {
  const std::string path = dir_.File("domains.txt");
  test::WriteBytes(path, "old.de\r\n");
  EXPECT_EXIT(
      {
        SaveSignalGuard guard;
        // Shared for writing with the undo's own handle.
        const UniqueFile file(CreateFileW(
            WidenName(path).c_str(), GENERIC_READ | GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr));
        const UniqueFile undo(ReOpenFile(
            file.get(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0));
        const std::string old = "old.de\r\n";
        guard.RestoreOnSignal(undo.get(), old);
        WriteAll(file.get(), "new-and-longer.de\r\nne");
        SendEvent(CTRL_C_EVENT);
      },
      ::testing::ExitedWithCode(kEnded), "");
  EXPECT_EQ(test::ReadBytes(path), "old.de\r\n");
}

}  // namespace
}  // namespace core::internal
