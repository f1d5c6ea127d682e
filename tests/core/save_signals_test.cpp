#include "core/internal/io/save_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace core::internal {
namespace {

// A signal in the middle of a save undoes what the save registered, then
// ends the process as the signal would have.
class SaveSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { SaveSignalGuard::Enable(); }

  test::TempDir dir_;
};

TEST_F(SaveSignalsTest, SignalRemovesRegisteredFile) {
  const std::string path = dir_.File(".ds-partial");
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
    EXPECT_EXIT(
        {
          SaveSignalGuard guard;
          test::WriteBytes(path, "half a list");
          guard.RemoveOnSignal(path);
          raise(signal_number);
        },
        testing::KilledBySignal(signal_number), "");
    EXPECT_FALSE(std::filesystem::exists(path)) << signal_number;
  }
}

TEST_F(SaveSignalsTest, SignalPutsOldBytesBack) {
  const std::string path = dir_.File("domains.txt");
  test::WriteBytes(path, "old.de\r\n");
  EXPECT_EXIT(
      {
        SaveSignalGuard guard;
        const int fd = open(path.c_str(), O_RDWR);
        const std::string old = "old.de\r\n";
        guard.RestoreOnSignal(fd, old);
        const std::string partial = "new-and-longer.de\r\nne";
        if (pwrite(fd, partial.data(), partial.size(), 0) < 0) _exit(9);
        raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(test::ReadBytes(path), "old.de\r\n");
}

#if !defined(__SANITIZE_THREAD__)
// Another thread may take the signal; the undo still happens, on the
// saving thread, and the process still ends. (ThreadSanitizer defers
// signals to points of its own, so it cannot run this.)
TEST_F(SaveSignalsTest, SignalTakenByOtherThreadStillUndoes) {
  const std::string path = dir_.File(".ds-partial");
  EXPECT_EXIT(
      {
        SaveSignalGuard guard;
        test::WriteBytes(path, "half a list");
        guard.RemoveOnSignal(path);
        std::thread([] { raise(SIGTERM); }).join();
        // The forwarded signal ends the process here.
        for (;;) pause();
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(std::filesystem::exists(path));
}
#endif

TEST_F(SaveSignalsTest, GuardPutsDispositionsBack) {
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        { const SaveSignalGuard guard; }
        struct sigaction hup {};
        struct sigaction xfsz {};
        sigaction(SIGHUP, nullptr, &hup);
        sigaction(SIGXFSZ, nullptr, &xfsz);
        _exit(hup.sa_handler == SIG_IGN && xfsz.sa_handler == SIG_DFL ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace core::internal
