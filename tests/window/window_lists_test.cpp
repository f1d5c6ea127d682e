#include "window/window_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "core/failure.h"
#include "core/progress.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"
#include "window/work_state.h"

namespace window {
namespace {

using test::Entries;
using test::FailureOf;
using test::Lines;

// Runs `work` as a window does: `run`, then `apply` unless it was stopped.
// True when it ran to its end.
bool Finish(const ListWork& work, const core::Progress& progress = {}) {
  try {
    work.run(progress);
  } catch (const core::Cancelled&) {
    return false;
  }
  work.apply();
  return true;
}

class WindowListsTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    test::WriteBytes(path, bytes);
    return path;
  }

  test::TempDir dir_;
  WindowLists lists_;
};

TEST_F(WindowListsTest, LoadReplacesAndFailureKeepsTheList) {
  Finish(lists_.LoadFiles({File("a.txt", "a@b.de\r\nc@d.de\r\n")}));
  EXPECT_EQ(Entries(lists_.addresses()), (Lines{"a@b.de", "c@d.de"}));
  const std::string missing = dir_.File("fehlt.txt");
  EXPECT_EQ(FailureOf([&] { Finish(lists_.LoadFiles({missing})); }),
            test::MissingFileMessage(missing));
  EXPECT_EQ(Entries(lists_.addresses()), (Lines{"a@b.de", "c@d.de"}));
  Finish(lists_.LoadText("x@y.de\nz@y.de"));
  EXPECT_EQ(Entries(lists_.addresses()), (Lines{"x@y.de", "z@y.de"}));
}

// Domains accumulate over several files; a stopped run adds nothing, and
// the lists do not change before the work is applied.
TEST_F(WindowListsTest, CollectAddsToWhatWasCollected) {
  Finish(lists_.LoadText("a@B.de\nb@gmx.de\nc@a.de\n"));
  const ListWork first = lists_.Collect("gmx.de");
  first.run({});
  EXPECT_EQ(Entries(lists_.domains()), Lines{});
  first.apply();
  EXPECT_EQ(Entries(lists_.domains()), (Lines{"a.de", "b.de"}));

  Finish(lists_.LoadText("d@neu.de\ne@a.de\n"));
  EXPECT_FALSE(Finish(lists_.Collect(""),
                      [](std::uint64_t, std::uint64_t) { return false; }));
  EXPECT_EQ(Entries(lists_.domains()), (Lines{"a.de", "b.de"}));
  Finish(lists_.Collect(""));
  EXPECT_EQ(Entries(lists_.domains()), (Lines{"a.de", "b.de", "neu.de"}));

  const std::string saved = dir_.File("domains.txt");
  Finish(lists_.Save(saved));
  EXPECT_EQ(test::ReadBytes(saved), "a.de\r\nb.de\r\nneu.de\r\n");
  const std::string nowhere = dir_.File("fehlt/domains.txt");
  EXPECT_EQ(FailureOf([&] { Finish(lists_.Save(nowhere)); }),
            "Datei " + nowhere + " kann nicht erstellt werden: Der Ordner " +
                dir_.File("fehlt") + " existiert nicht");
}

// The selected rows in list order, each once and whole, as they read; a
// stopped copy hands nothing over.
TEST_F(WindowListsTest, CopyTakesSelectedRowsInOrder) {
  Finish(lists_.LoadText("c@x.de\n\xE4@y.de\nb@z.de\nd@w.de\n" +
                         std::string(300, 'a') + "@" + std::string(254, 'q') +
                         "\xC3\xBC\n"));
  Finish(lists_.Collect(""));
  std::string copied = "old";
  const auto take = [&copied](std::string text) {
    return [&copied, text] { copied = text; };
  };
  Finish(
      lists_.Copy(lists_.addresses(), {{2, 3}, {0, 1}, {1, 2}}, "\r\n", take));
  EXPECT_EQ(copied, "c@x.de\r\n\xC3\xA4@y.de\r\nb@z.de\r\nd@w.de");
  Finish(lists_.Copy(lists_.domains(), {{0, 0}}, "\n", take));
  EXPECT_EQ(copied, std::string(254, 'q') + "\xEF\xBF\xBD");

  copied = "old";
  EXPECT_FALSE(Finish(lists_.Copy(lists_.addresses(), {{0, 4}}, "\n", take),
                      [](std::uint64_t, std::uint64_t) { return false; }));
  EXPECT_EQ(copied, "old");
}

}  // namespace
}  // namespace window

namespace window {
namespace {

// How long work ended, as the window learns it once the worker is done,
// and what its progress dialog says meanwhile.
TEST(WorkStateTest, TellsProgressAndHowWorkEnded) {
  WorkState* shown = nullptr;
  WorkState counted(WorkKind::kCollect, "Domains werden gesammelt",
                    ProgressUnit::kLines,
                    [&shown](const core::Progress& progress) {
                      progress(1234, 5678);
                      EXPECT_EQ(shown->Text(),
                                "Domains werden gesammelt \xE2\x80\xA6\n"
                                "1.234 von 5.678 Zeilen");
                      EXPECT_EQ(shown->Thousandths(), 217);
                    });
  shown = &counted;
  counted.Run();
  EXPECT_TRUE(counted.finished());
  EXPECT_TRUE(counted.Outcome());

  WorkState uncounted(WorkKind::kSave, "Domains werden gespeichert",
                      ProgressUnit::kNone,
                      [](const core::Progress& progress) { progress(1, 2); });
  uncounted.Run();
  EXPECT_EQ(uncounted.Thousandths(), std::nullopt);
  EXPECT_EQ(uncounted.Text(), "Domains werden gespeichert \xE2\x80\xA6");

  WorkState stopped(WorkKind::kLoad, "", ProgressUnit::kNone,
                    [](const core::Progress& progress) {
                      if (!progress(0, 0)) throw core::Cancelled();
                    });
  stopped.Cancel();
  stopped.Run();
  EXPECT_FALSE(stopped.Outcome());

  WorkState failed(
      WorkKind::kLoad, "", ProgressUnit::kNone,
      [](const core::Progress&) { throw core::Failure("kaputt"); });
  failed.Run();
  EXPECT_EQ(FailureOf([&] { failed.Outcome(); }), "kaputt");
}

// The progress dialog shows only once work has run a while, and never once
// the user has stopped it.
TEST(WorkStateTest, DialogShowsAfterADelayUnlessStopped) {
  WorkState work(WorkKind::kLoad, "", ProgressUnit::kNone,
                 [](const core::Progress&) {});
  const auto delay = WorkState::dialog_delay();
  EXPECT_FALSE(work.ShowsDialog(delay - std::chrono::milliseconds(1)));
  EXPECT_TRUE(work.ShowsDialog(delay));
  work.Cancel();
  EXPECT_FALSE(work.ShowsDialog(delay));
}

}  // namespace
}  // namespace window
