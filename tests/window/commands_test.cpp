#include "window/commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

namespace window {
namespace {

using test::Entries;
using test::Lines;

// A window without a toolkit: answers the commands' questions from a
// script and writes down what they asked, showed and changed.
class FakeWindow : public WindowPort, public WorkPort {
 public:
  std::optional<FileChoice> ChooseFile(const FileQuestion& question) override {
    std::string filters;
    for (const FileFilter& filter : question.filters) {
      filters += std::string(filters.empty() ? "" : ", ") + filter.description;
    }
    log.push_back(std::string("ask ") + question.name + " (" + filters +
                  ") offering \"" + question.offer + "\"");
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    if (!answer) return std::nullopt;
    return FileChoice{*answer, std::exchange(filter, 0)};
  }
  void WorkBegins(WorkState& work) override {
    log.push_back("run " + work.label());
    saving.push_back(commands->saving());
    woken = false;
    if (while_running) std::exchange(while_running, {})(work);
  }
  bool HandleEventsUntil(TimePoint) override {
    std::unique_lock lock(mutex);
    ended.wait(lock, [this] { return woken; });
    return true;
  }
  void Wake() override {
    const std::lock_guard lock(mutex);
    woken = true;
    ended.notify_all();
  }
  void DrawProgress(WorkState&) override {}
  void WorkEnds() override {}
  void ShowFailure(const core::Failure& failure) override {
    log.push_back("box " + failure.ForDisplay());
    if (while_shown) std::exchange(while_shown, {})();
  }
  bool Confirm(const std::string& question) override {
    log.push_back("confirm " + question);
    const bool yes = confirmations.front();
    confirmations.pop_front();
    return yes;
  }
  bool Offer(const std::string& text, const std::string& action) override {
    log.push_back("offer " + text + " [" + action + "]");
    const bool yes = confirmations.front();
    confirmations.pop_front();
    return yes;
  }
  void TickAddressMode() override {
    log.push_back("tick");
    commands->SetAddressMode(true);
  }
  void ListChanging(ListId) override { ++changing; }
  void ListChanged(ListId list) override {
    --changing;
    log.push_back("show " + commands->CountText(list));
  }
  std::string ExceptionsText() override { return exceptions; }
  std::optional<std::string> ClipboardText() override { return clipboard; }
  std::function<void()> PrepareClipboard(std::string text) override {
    return [this, text] { clipboard = text; };
  }
  void RunWaitingSoon() override { log.push_back("soon"); }
  void HideWindow() override { log.push_back("hide"); }
  void CloseWindow() override { log.push_back("close"); }

  Commands* commands = nullptr;
  std::deque<std::optional<std::string>> answers;
  std::deque<bool> confirmations;  // the answers to Confirm() and Offer()
  std::size_t filter = 0;          // chosen with the next answer
  std::function<void(WorkState&)> while_running;  // once, as work starts
  std::function<void()> while_shown;              // once, as a box shows
  std::string exceptions = "gmx.de";
  std::optional<std::string> clipboard;
  int changing = 0;
  std::vector<std::string> log;
  std::vector<bool> saving;  // what Commands::saving() said as each work ran

 private:
  std::mutex mutex;
  std::condition_variable ended;
  bool woken = false;
};

class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest() { window_.commands = &commands_; }
  ~CommandsTest() override { EXPECT_EQ(window_.changing, 0); }

  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    test::WriteBytes(path, bytes);
    return path;
  }
  std::vector<std::string> TakeLog() { return std::exchange(window_.log, {}); }

  test::TempDir dir_;
  FakeWindow window_;
  std::chrono::steady_clock::time_point now_;
  Commands commands_{window_, window_, [this] { return now_; }};
};

using Log = std::vector<std::string>;

TEST_F(CommandsTest, LoadThenCollectAskAndSaveInThisOrder) {
  const std::string addresses = File("a.txt", "a@Firma.de\nb@gmx.de\nohne\n");
  const std::string saved = dir_.File("domains.txt");
  window_.answers = {addresses, saved};
  commands_.Load();
  commands_.CollectAndSave();
  EXPECT_EQ(
      TakeLog(),
      (Log{"ask Open (Alle Dateien, Tabellen (*.xlsx;*.ods)) offering \"\"",
           "run Adressdatei wird geladen", "show 3 Adressen",
           "run Domains werden gesammelt", "show 1 Domain",
           "ask Save (alle Dateien, Domains mit Anzahl für "
           "Excel (*.csv)) offering \"\"",
           "run Domains werden gespeichert"}));
  EXPECT_EQ(test::ReadBytes(saved), "firma.de\r\n");

  // Each dialog offers the name chosen in it last.
  commands_.Load();
  commands_.CollectAndSave();
  EXPECT_EQ(
      TakeLog(),
      (Log{"ask Open (Alle Dateien, Tabellen (*.xlsx;*.ods)) offering \"" +
               addresses + "\"",
           "run Domains werden gesammelt", "show 1 Domain",
           "ask Save (alle Dateien, Domains mit Anzahl für Excel "
           "(*.csv)) offering \"" +
               saved + "\""}));
}

// Of all the work, only the save is one that an end of the session must
// wait for.
TEST_F(CommandsTest, OnlyTheSaveCountsAsSaving) {
  window_.answers = {File("a.txt", "a@firma.de\n"), dir_.File("d.txt")};
  commands_.Load();
  commands_.CollectAndSave();
  EXPECT_EQ(window_.saving, (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(commands_.saving());
}

// A stopped step changes nothing and ends the command.
TEST_F(CommandsTest, StoppedStepChangesNothing) {
  window_.answers = {File("a.txt", "a@alt.de\n")};
  commands_.Load();
  window_.answers = {File("b.txt", "b@neu.de\n")};
  window_.while_running = [](WorkState& work) { work.Cancel(); };
  commands_.Load();
  EXPECT_EQ(Entries(commands_.lists().addresses()), Lines{"a@alt.de"});

  TakeLog();
  window_.while_running = [](WorkState& work) { work.Cancel(); };
  commands_.CollectAndSave();
  EXPECT_EQ(TakeLog(), Log{"run Domains werden gesammelt"});  // no question
  EXPECT_EQ(Entries(commands_.lists().domains()), Lines{});

  const std::string saved = File("domains.txt", "alt\r\n");
  window_.answers = {saved};
  commands_.CollectAndSave();
  window_.answers = {saved};
  window_.while_running = [](WorkState& work) { work.Cancel(); };
  commands_.CollectAndSave();
  EXPECT_EQ(test::ReadBytes(saved), "alt.de\r\n");
}

TEST_F(CommandsTest, FailureInEachStepIsShownAndListsStay) {
  window_.answers = {File("a.txt", "a@alt.de\n")};
  commands_.Load();
  window_.answers = {std::nullopt};
  commands_.CollectAndSave();
  TakeLog();

  const std::string missing = dir_.File("fehlt.txt");
  window_.answers = {missing};
  commands_.Load();
  const std::string nowhere = dir_.File("fehlt/domains.txt");
  window_.answers = {nowhere};
  commands_.CollectAndSave();
  commands_.Paste();  // the clipboard holds no text
  window_.clipboard = "x@neu.de";
  {
    auto& system = WorkRunner::system();
    const auto start_thread = std::exchange(
        system.start_thread, [](std::function<void()>) -> std::thread {
          throw std::system_error(
              std::make_error_code(std::errc::resource_unavailable_try_again));
        });
    commands_.Paste();
    system.start_thread = start_thread;
  }
  EXPECT_EQ(
      TakeLog(),
      (Log{"ask Open (Alle Dateien, Tabellen (*.xlsx;*.ods)) offering \"" +
               dir_.File("a.txt") + "\"",
           "run Adressdatei wird geladen", "show 1 Adresse",
           "box " + test::MissingFileMessage(missing) + ".",
           "run Domains werden gesammelt", "show 1 Domain",
           "ask Save (alle Dateien, Domains mit Anzahl für Excel (*.csv)) "
           "offering \"\"",
           "run Domains werden gespeichert",
           "box Datei " + nowhere + " kann nicht erstellt werden: Der Ordner " +
               dir_.File("fehlt") + " existiert nicht.",
           "run Adressen werden eingefügt", "box Zu wenig Arbeitsspeicher."}));
  EXPECT_EQ(Entries(commands_.lists().addresses()), Lines{"a@alt.de"});
  EXPECT_EQ(Entries(commands_.lists().domains()), Lines{"alt.de"});
}

// While one command runs, others are refused; files to load wait for
// their turn, and load together. Drops that the event loop takes while
// no command runs load one after the other.
TEST_F(CommandsTest, CommandsWhileOneRunsAreRefusedAndFilesWait) {
  const std::string first = File("a.txt", "a@eins.de\n");
  const std::string second = File("b.txt", "b@zwei.de\n");
  const std::string third = File("c.txt", "c@drei.de");
  window_.clipboard = "x@y.de";
  window_.while_running = [&](WorkState&) {
    EXPECT_TRUE(commands_.busy());
    commands_.Load();
    commands_.CollectAndSave();
    commands_.Paste();
    commands_.Copy(ListId::kAddresses, {{0, 0}});
    commands_.LoadFiles({second});
    commands_.LoadFilesSoon({third});
    commands_.RunWaiting();  // as the event loop does meanwhile
  };
  commands_.LoadFiles({first});
  EXPECT_FALSE(commands_.busy());
  EXPECT_EQ(TakeLog(),
            (Log{"run Adressdatei wird geladen", "soon", "show 1 Adresse",
                 "run Adressdateien werden geladen", "show 2 Adressen"}));
  EXPECT_EQ(Entries(commands_.lists().addresses()),
            (Lines{"b@zwei.de", "c@drei.de"}));

  commands_.LoadFilesSoon({first});
  commands_.LoadFilesSoon({third});
  EXPECT_EQ(TakeLog(), (Log{"soon", "soon"}));
  commands_.RunWaiting();
  EXPECT_EQ(TakeLog(), (Log{"run Adressdatei wird geladen", "show 1 Adresse",
                            "run Adressdatei wird geladen", "show 1 Adresse"}));
  EXPECT_EQ(Entries(commands_.lists().addresses()), Lines{"c@drei.de"});
}

TEST_F(CommandsTest, SeveralFilesLoadAsOneListAndAFolderIsNamed) {
  commands_.LoadFiles(
      {File("a.txt", "a@eins.de\n"), File("b.txt", "b@zwei.de")});
  EXPECT_EQ(Entries(commands_.lists().addresses()),
            (Lines{"a@eins.de", "b@zwei.de"}));
  std::filesystem::create_directory(dir_.path() / "ordner");
  const std::string folder = dir_.File("ordner");
  TakeLog();
  commands_.LoadFiles({File("c.txt", "c@drei.de\n"), folder});
  EXPECT_EQ(TakeLog(),
            (Log{"run Adressdateien werden geladen",
                 "show 2 Adressen",  // as they were
                 "box " + folder + " ist ein Ordner, keine Datei."}));
  EXPECT_EQ(Entries(commands_.lists().addresses()),
            (Lines{"a@eins.de", "b@zwei.de"}));
}

// Closing during work stops it, drops what it made, and closes the window
// once it has ended; the next step never runs.
TEST_F(CommandsTest, CloseDuringWorkStopsItAndClosesAfterwards) {
  EXPECT_TRUE(commands_.MayClose());
  window_.answers = {File("a.txt", "a@eins.de\n"), dir_.File("d.txt")};
  window_.while_running = [&](WorkState& work) {
    EXPECT_FALSE(commands_.MayClose());
    EXPECT_TRUE(work.cancelled());
  };
  commands_.Load();
  EXPECT_EQ(
      TakeLog(),
      (Log{"ask Open (Alle Dateien, Tabellen (*.xlsx;*.ods)) offering \"\"",
           "run Adressdatei wird geladen", "hide", "close"}));
  EXPECT_EQ(Entries(commands_.lists().addresses()), Lines{});
  EXPECT_TRUE(commands_.MayClose());
}

// The check boxes choose how domains are found and left out; the spreadsheet
// filter saves a CSV with the counts, and names it so.
TEST_F(CommandsTest, OptionsAndSpreadsheetSave) {
  window_.answers = {File("a.txt",
                          "Max <max@Firma.de>; b@firma.de\nc@gmx.net\n"
                          "\"M\xC3\xBCller\";m@M\xC3\xBCLLER.de\n")};
  commands_.Load();
  commands_.SetAddressMode(true);
  commands_.SetWithoutFreeMail(true);
  window_.exceptions = "";
  const std::string saved = dir_.File("domains.csv");
  window_.answers = {saved};
  window_.filter = 1;
  commands_.CollectAndSave();
  EXPECT_EQ(Entries(commands_.lists().domains()),
            (Lines{"firma.de", "m\xC3\xBCller.de"}));
  // Once for each distinct address of a line.
  EXPECT_EQ(commands_.lists().domains().TimesMet(0), 2u);
  EXPECT_EQ(test::ReadBytes(saved),
            "\xEF\xBB\xBF"
            "Domain;Anzahl\r\nfirma.de;2\r\nm\xC3\xBCller.de;1\r\n");

  // The filter, not the name, makes it CSV.
  const std::string named = dir_.File("liste.txt");
  window_.answers = {named};
  window_.filter = 1;
  commands_.CollectAndSave();
  EXPECT_EQ(test::ReadBytes(named),
            "\xEF\xBB\xBF"
            "Domain;Anzahl\r\nfirma.de;2\r\nm\xC3\xBCller.de;1\r\n");
}

// A loaded list counts once: "Button2" again after a cancelled save, to save
// as CSV, or over other exceptions counts only the domains it gives anew;
// loading it again counts it again.
TEST_F(CommandsTest, EachLoadedListCountsOnce) {
  const std::string addresses =
      File("a.txt", "a@firma.de\nb@firma.de\nc@kunde.de\n");
  const auto counts = [this] {
    const core::StringList& domains = commands_.lists().domains();
    std::vector<std::pair<std::string, std::uint64_t>> found;
    for (std::size_t i = 0; i < domains.Count(); ++i) {
      found.emplace_back(domains[i], domains.TimesMet(i));
    }
    return found;
  };
  using Counts = decltype(counts());
  const auto load = [&] {
    window_.answers = {addresses};
    commands_.Load();
  };
  // "Button2" over `exceptions`, the save cancelled: the counts then.
  const auto collect = [&](const char* exceptions) {
    window_.exceptions = exceptions;
    window_.answers = {std::nullopt};
    commands_.CollectAndSave();
    return counts();
  };
  load();
  EXPECT_EQ(collect("kunde.de"), (Counts{{"firma.de", 2}}));

  const std::string csv = dir_.File("domains.csv");
  window_.answers = {csv};
  window_.filter = 1;
  commands_.CollectAndSave();
  EXPECT_EQ(test::ReadBytes(csv),
            "\xEF\xBB\xBF"
            "Domain;Anzahl\r\nfirma.de;2\r\n");

  // kunde.de given anew, once.
  EXPECT_EQ(collect(""), (Counts{{"firma.de", 2}, {"kunde.de", 1}}));
  EXPECT_EQ(collect(""), (Counts{{"firma.de", 2}, {"kunde.de", 1}}));

  // The same file again counts again, kunde.de once it gives it.
  load();
  EXPECT_EQ(collect("kunde.de"), (Counts{{"firma.de", 4}, {"kunde.de", 1}}));
  EXPECT_EQ(collect(""), (Counts{{"firma.de", 4}, {"kunde.de", 2}}));
}

// The domains replace the file the addresses came from only once the user
// has said so; "Nein" asks for another name.
TEST_F(CommandsTest, SavingOntoTheLoadedAddressFileAsksFirst) {
  const std::string addresses = File("a.txt", "a@firma.de\n");
  window_.answers = {addresses};
  commands_.Load();
  const std::string same = dir_.File("./a.txt");  // another spelling
  const std::string question =
      "confirm Datei " + same +
      " ist die geladene Adressdatei.\nMöchten Sie sie durch die Domains "
      "ersetzen?";
  window_.answers = {same, std::nullopt};
  window_.confirmations = {false};
  TakeLog();
  commands_.CollectAndSave();
  EXPECT_EQ(TakeLog(),
            (Log{"run Domains werden gesammelt", "show 1 Domain",
                 "ask Save (alle Dateien, Domains mit Anzahl für Excel "
                 "(*.csv)) offering \"\"",
                 question,
                 "ask Save (alle Dateien, Domains mit Anzahl für Excel "
                 "(*.csv)) offering \"" +
                     same + "\""}));
  EXPECT_EQ(test::ReadBytes(addresses), "a@firma.de\n");

  window_.answers = {same};
  window_.confirmations = {true};
  commands_.CollectAndSave();
  EXPECT_EQ(test::ReadBytes(addresses), "firma.de\r\n");

  // Pasted addresses come from no file.
  window_.clipboard = "b@firma.de";
  commands_.Paste();
  window_.answers = {same};
  TakeLog();
  commands_.CollectAndSave();
  EXPECT_EQ(TakeLog().back(), "run Domains werden gespeichert");
}

// Files opened together come in one start each, at once: a hand-over that
// comes while the last one loads, or soon after, joins its list; a later
// one, or one after the user's own load, replaces it.
TEST_F(CommandsTest, HandOversThatComeTogetherLoadTogether) {
  const std::string a = File("a.txt", "a@eins.de\n");
  const std::string b = File("b.txt", "b@zwei.de\n");
  const std::string c = File("c.txt", "c@drei.de\n");
  const std::string d = File("d.txt", "d@vier.de\n");
  const auto soon = Commands::kJoinHandOvers;
  commands_.HandOver({a});
  now_ += soon;
  commands_.HandOver({b});
  window_.while_running = [&](WorkState&) { commands_.HandOver({c}); };
  now_ += soon;
  commands_.HandOver({d});
  EXPECT_EQ(Entries(commands_.lists().addresses()),
            (Lines{"a@eins.de", "b@zwei.de", "d@vier.de", "c@drei.de"}));
  // The load that c cut short changed nothing; the next one took all four.
  EXPECT_EQ(TakeLog(),
            (Log{"run Adressdatei wird geladen", "show 1 Adresse",
                 "run Adressdateien werden geladen", "show 2 Adressen",
                 "run Adressdateien werden geladen",
                 "run Adressdateien werden geladen", "show 4 Adressen"}));

  now_ += soon + std::chrono::milliseconds(1);
  commands_.HandOver({b});
  EXPECT_EQ(Entries(commands_.lists().addresses()), Lines{"b@zwei.de"});

  window_.answers = {c};
  commands_.Load();
  commands_.HandOver({d});
  EXPECT_EQ(Entries(commands_.lists().addresses()), Lines{"d@vier.de"});
}

// A hand-over that fails is told once: one that comes meanwhile, or just
// after, loads on its own.
TEST_F(CommandsTest, FailedHandOverIsNotTriedAgain) {
  const std::string missing = dir_.File("fehlt.txt");
  const std::string b = File("b.txt", "b@zwei.de\n");
  window_.while_shown = [&] { commands_.HandOver({b}); };
  commands_.HandOver({missing});
  EXPECT_EQ(TakeLog(), (Log{"run Adressdatei wird geladen", "show 0 Adressen",
                            "box " + test::MissingFileMessage(missing) + ".",
                            "run Adressdatei wird geladen", "show 1 Adresse"}));
  EXPECT_EQ(Entries(commands_.lists().addresses()), Lines{"b@zwei.de"});

  commands_.HandOver({missing});
  commands_.HandOver({File("c.txt", "c@drei.de\n")});
  EXPECT_EQ(Entries(commands_.lists().addresses()), Lines{"c@drei.de"});
}

// Grouped, a company's host names give one row, and its addresses one count.
TEST_F(CommandsTest, GroupingSumsCountsUnderTheCompany) {
  window_.answers = {File("a.txt",
                          "a@vertrieb.firma.de\nb@Mail.Firma.de\n"
                          "c@kunde.firma.co.uk\nd@firma.de\ne@co.uk\n")};
  commands_.Load();
  commands_.SetAddressMode(true);
  commands_.SetGrouping(true);
  window_.exceptions = "";
  const std::string saved = dir_.File("firmen.csv");
  window_.answers = {saved};
  window_.filter = 1;
  commands_.CollectAndSave();
  EXPECT_EQ(test::ReadBytes(saved),
            "\xEF\xBB\xBF"
            "Domain;Anzahl\r\nco.uk;1\r\nfirma.co.uk;1\r\nfirma.de;3\r\n");
}

// In address mode, a name of the exceptions field that names no domain is
// named in a box and left out of the run; the others still work.
TEST_F(CommandsTest, ExceptionThatNamesNoDomainIsNamed) {
  window_.answers = {File("a.txt", "a@pozna\xC5\x84.pl b@inne.pl\n")};
  commands_.Load();
  commands_.SetAddressMode(true);
  window_.exceptions = "POZNA\xC5\x83.pl \xF0\x9F\x98\x80.pl";
  TakeLog();
  commands_.CollectAndSave();
  EXPECT_EQ(TakeLog().front(),
            "box Die Ausnahme \xE2\x80\x9E\xF0\x9F\x98\x80.pl\xE2\x80\x9C "
            "nennt keine Domain und bleibt unbeachtet.");
  EXPECT_EQ(Entries(commands_.lists().domains()), Lines{"inne.pl"});
}

// A UTF-16 file: read as text in address mode; otherwise a load without an
// address says why.
TEST_F(CommandsTest, Utf16FileIsReadOrNamed) {
  const std::string file = File("unicode.txt", std::string("\xFF\xFE"
                                                           "a\0@\0b\0.\0d\0e\0",
                                                           14));
  const std::string offer = "offer Datei " + file +
                            " ist in UTF-16 (Unicode) gespeichert; mit "
                            "„Adressen erkennen“ wird sie gelesen. [Mit "
                            "„Adressen erkennen“ neu laden]";
  window_.confirmations = {false, true};
  commands_.LoadFiles({file});
  EXPECT_EQ(TakeLog(),
            (Log{"run Adressdatei wird geladen", "show 1 Adresse", offer}));
  // Ticked later, the box reads the bytes as loaded unless they are
  // loaded again: "Button2" offers it first.
  commands_.SetAddressMode(true);
  window_.answers = {std::nullopt};
  commands_.CollectAndSave();
  EXPECT_EQ(TakeLog(),
            (Log{offer, "run Adressdatei wird geladen", "show 1 Adresse",
                 "run Domains werden gesammelt", "show 1 Domain",
                 "ask Save (alle Dateien, Domains mit Anzahl für "
                 "Excel (*.csv)) offering \"\""}));
  EXPECT_EQ(Entries(commands_.lists().addresses()), Lines{"a@b.de"});
}

// Contact cards loaded as lines: the offer loads them again as cards.
TEST_F(CommandsTest, CardsLoadedAsLinesAreOfferedAsCards) {
  const std::string file =
      File("kontakte.vcf", "BEGIN:VCARD\r\nEMAIL:a@firma.de\r\nEND:VCARD\r\n");
  window_.confirmations = {true};
  commands_.LoadFiles({file});
  EXPECT_EQ(TakeLog(),
            (Log{"run Adressdatei wird geladen", "show 3 Adressen",
                 "offer Datei " + file +
                     " ist eine vCard-Datei (Kontakte); mit „Adressen "
                     "erkennen“ wird jeder Eintrag eine Zeile, und jede "
                     "Adresse darin zählt. [Mit „Adressen erkennen“ neu laden]",
                 "tick", "run Adressdatei wird geladen", "show 1 Adresse"}));
  EXPECT_EQ(Entries(commands_.lists().addresses()), Lines{"a@firma.de"});
}

// A load without any "@" says so, naming a file that is likely no text;
// after the NUL byte's box in the rule of lines.
TEST_F(CommandsTest, LoadWithoutAnyAtIsNamed) {
  const std::string names = File("namen.txt", "Anna Schmidt\r\nBernd\r\n");
  const std::string program =
      File("programm.bin", std::string("\x7F"
                                       "ELF\x02\x01\0\0x\n",
                                       10));
  const std::string likely_no_text =
      "; sie enthält NUL-Zeichen, ist also wohl keine Textdatei, sondern "
      "etwa ein Programm, ein Bild oder ein anderes Archiv.";
  const struct {
    std::string file;
    bool addresses;
    Log log;
  } rows[] = {
      {names,
       false,
       {"run Adressdatei wird geladen", "show 2 Adressen",
        "box In Datei " + names + " steht keine Zeile mit „@“."}},
      {program,
       true,
       {"run Adressdatei wird geladen", "show 3 Adressen",
        "box In Datei " + program + " steht keine Zeile mit „@“" +
            likely_no_text}},
      {program,
       false,
       {"run Adressdatei wird geladen", "show 1 Adresse",
        "box Datei " + program +
            " enthält in Zeile 1 ein NUL-Zeichen; der Rest der Datei wurde "
            "nicht gelesen. Mit „Adressen erkennen“ wird sie ganz gelesen.",
        "box In Datei " + program + " steht keine Zeile mit „@“" +
            likely_no_text}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    commands_.SetAddressMode(row.addresses);
    TakeLog();
    commands_.LoadFiles({row.file});
    EXPECT_EQ(TakeLog(), row.log);
  }
}

TEST_F(CommandsTest, PasteReplacesAddressesAndCopyTakesRows) {
  commands_.Paste();  // nothing on the clipboard: nothing runs
  EXPECT_EQ(TakeLog(), Log{});
  window_.clipboard = "b@zwei.de\na@\xC3\xA4ins.de\nc@drei.de";
  commands_.Paste();
  commands_.Copy(ListId::kAddresses, {{1, 2}});
  commands_.Copy(ListId::kAddresses, {});
#ifdef _WIN32
  EXPECT_EQ(window_.clipboard, "a@\xC3\xA4ins.de\r\nc@drei.de");
#else
  EXPECT_EQ(window_.clipboard, "a@\xC3\xA4ins.de\nc@drei.de");
#endif
  EXPECT_EQ(TakeLog(), (Log{"run Adressen werden eingefügt", "show 3 Adressen",
                            "run Auswahl wird kopiert"}));
}

}  // namespace
}  // namespace window
