#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

namespace {

using test::FilesIn;
using test::Lines;

// An exit code of -1 stands for a child that a signal ended; a normal exit gives 0 to 255, so the
// two cannot be confused.
struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the real executable as a user's shell would, with `input` on its
// standard input.
class CliTest : public ::testing::Test {
 protected:
  // With `out_before`, standard output is appended to a file that holds
  // it, as "command >> file" does.
  Outcome Run(const std::vector<std::string>& args,
              const std::string& input = "",
              const std::optional<std::string>& out_before = {}) const {
    // The names are the same for each run, so a later Run() in a test overwrites the files of an
    // earlier one. The returned Outcome holds its own strings and stays valid.
    const std::string in = dir_.File(".stdin");
    const std::string out = dir_.File(".stdout");
    const std::string err = dir_.File(".stderr");
    test::WriteBytes(in, input);
    // Written before the fork because the redirection of standard output below opens the file
    // without O_CREAT: it has to exist by then, with the earlier text in it if there is any.
    test::WriteBytes(out, out_before.value_or(""));
    const pid_t child = Start(args, [&] {
      RedirectOrDie(in, STDIN_FILENO, O_RDONLY);
      // With O_APPEND each write lands at the end of the file, behind the old text. Opened with
      // neither flag, the output would start at offset 0 and overwrite it.
      RedirectOrDie(out, STDOUT_FILENO,
                    O_WRONLY | (out_before ? O_APPEND : O_TRUNC));
      RedirectOrDie(err, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
    });
    int status = 0;
    // The files are complete once the child has ended. As the output goes to files and not to a
    // pipe, the child cannot block on a full pipe while the test waits here.
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadBytes(out),
            test::ReadBytes(err)};
  }

  // Starts the program with `args` after `redirect` ran in the child.
  static pid_t Start(const std::vector<std::string>& args,
                     const std::function<void()>& redirect) {
    // From here two processes run this function: the child, which sees 0, never returns from the
    // block below, and the test goes on with the child's id.
    const pid_t child = fork();
    if (child == 0) {
      // Runs in the child, so what it duplicates or closes leaves the test's own descriptors as
      // they are.
      redirect();
      // The first entry is the program's own name, as by convention. The pointers borrow from
      // `args`, which lives until execv() replaces the process; the cast is needed as execv()
      // takes pointers to non-const characters, though it does not change them.
      std::vector<char*> argv = {const_cast<char*>(DOMAINSAMMLER_CLI)};
      for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(DOMAINSAMMLER_CLI, argv.data());
      // Reached when execv() fails. _exit() keeps the child from returning into the test run as a
      // second copy of it, and from flushing buffers inherited from the parent; 127 is also the
      // code a shell gives for a command not found.
      _exit(127);
    }
    return child;
  }

  // True while `child` has not ended; leaves an ended child to waitpid().
  static bool Running(pid_t child) {
    // Cleared first, since waitid() with WNOHANG succeeds even when no child has ended, and then
    // si_pid stays 0. WNOWAIT keeps an ended child waitable.
    siginfo_t info{};
    waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT);
    return info.si_pid == 0;
  }

  // Whether `child` has a file below `folder` open. Its descriptors come
  // and go while it is listed, so one that vanishes is skipped.
  static bool HoldsFileIn(pid_t child, const std::string& folder) {
    // Set when the process's folder in /proc cannot be opened or read on, which ends the loop and
    // gives false.
    std::error_code ended;
    for (std::filesystem::directory_iterator fd(
             "/proc/" + std::to_string(child) + "/fd", ended);
         !ended && fd != std::filesystem::directory_iterator();
         fd.increment(ended)) {
      std::error_code vanished;
      // On failure the result is an empty path, which cannot match. The comparison asks for the
      // folder and a slash at the start, so "/tmp/out" does not match "/tmp/out2/x", while a
      // temporary file of unknown name in the folder does.
      const std::string target = std::filesystem::read_symlink(*fd, vanished);
      if (target.rfind(folder + "/", 0) == 0) return true;
    }
    return false;
  }

  // For the child, between fork and exec: a redirection that fails ends it with 126, so that a run
  // with the wrong handles cannot pass for a result of the program. The mode 0644 counts when
  // O_CREAT is among the flags.
  static void RedirectOrDie(const std::string& path, int target, int flags) {
    const int fd = open(path.c_str(), flags, 0644);
    if (fd < 0 || dup2(fd, target) < 0) _exit(126);
    // The duplicate at `target` stays open; without this the program would inherit a second
    // descriptor for the same file.
    close(fd);
  }

  // Returns the full path, so the program finds the file whatever the working folder is.
  std::string File(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_.File(name);
    test::WriteBytes(path, bytes);
    return path;
  }

  // The test framework builds a new fixture object for each test, so each has a folder of its own
  // and file names may repeat between tests.
  test::TempDir dir_;
};

// "-" among the file names stands for standard input. The output is sorted and in lower case:
// Zeta.org is read first and comes last. gmx.de is dropped by the default exceptions, and the line
// without "@" gives nothing and no complaint.
TEST_F(CliTest, MergesFilesInOrderOntoStandardOutput) {
  const std::string first = File("first.txt", "a@Zeta.org\r\nb@gmx.de\r\n");
  const std::string second = File("second", "c@alpha.org\nkeine Adresse\n");
  const Outcome outcome = Run({first, "-", second}, "d@mitte.org\r\n");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "alpha.org\r\nmitte.org\r\nzeta.org\r\n");
  EXPECT_EQ(outcome.err, "");
}

// A given list takes the place of the default one instead of adding to it: with firma.de named,
// gmx.de, which the first case drops, comes back. The last case also puts the option behind the
// file name, uses the "=" form and separates two domains by a space.
TEST_F(CliTest, ExceptionsOptionReplacesDefault) {
  const std::string file = File("a.txt", "a@gmx.de\r\nb@firma.de\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{file}, "firma.de\r\n"},
      {{"-x", "", file}, "firma.de\r\ngmx.de\r\n"},
      {{"--exceptions", "firma.de", file}, "gmx.de\r\n"},
      {{file, "--exceptions=firma.de gmx.de"}, ""},
  };
  // The cases share these lines, so the arguments are printed to tell which one failed.
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << testing::PrintToString(c.args);
  }
}

// A list too long for one argument comes from a file, a domain a line.
TEST_F(CliTest, ExceptionsFileTakesLongLists) {
  std::string list;
  // The lines come to 248,890 bytes, more than the 131,072 that Linux with 4 KiB pages allows for
  // a single argument.
  for (int i = 0; i < 20'000; ++i) list += "free" + std::to_string(i) + ".de\n";
  // UTF-8 here, while the address file below has the same letter as the single byte FC of Latin-1.
  // The two must compare equal for firma.de alone to remain.
  list += "m\xC3\xBCller.de\n";
  const std::string exceptions = File("ausnahmen.txt", list);
  const std::string file =
      File("a.txt", "a@free19999.de\nb@firma.de\nc@m\xFCller.de\nd@free7.de\n");
  const Outcome outcome = Run({"-X", exceptions, file});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "firma.de\r\n");

  // An exceptions file that cannot be opened is a failure with code 1, like a missing address
  // file, and not a wrong call with code 2.
  const std::string missing = dir_.File("fehlt.txt");
  const Outcome failed = Run({"--exceptions-file", missing, file});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.err, "domainsammler-cli: Datei " + missing +
                            " kann nicht geöffnet werden.\n");
}

TEST_F(CliTest, OutputOptionReplacesExistingFile) {
  const std::string output = File("domains.txt", "alt.de\r\n");
  // With -o the list goes to the file and standard output stays empty. The file ends up with the
  // new list alone, not with the old line before it.
  const Outcome outcome = Run({"-o", output, File("a.txt", "a@neu.org\r\n")});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(test::ReadBytes(output), "neu.org\r\n");
}

// These names mean the descriptor that is already open. Replacing the file behind it, as for an
// ordinary name, would lose "log\n", which an appending shell redirection has to keep.
TEST_F(CliTest, OutputToOpenDescriptorsWritesThemAsTheyStand) {
  const std::string file = File("a.txt", "a@neu.org\r\n");
  for (const char* output : {"-", "/dev/stdout", "/dev/fd/1"}) {
    const Outcome outcome = Run({"-o", output, file}, "", "log\n");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "log\nneu.org\r\n") << output;
  }
  // The files of Run() and the input are all there is, so a temporary file left beside the output
  // would show up here.
  EXPECT_EQ(FilesIn(dir_.path()),
            (Lines{".stderr", ".stdin", ".stdout", "a.txt"}));
}

// A save ended by a signal leaves the old file and nothing else, and the
// program ends as the signal would have ended it.
TEST_F(CliTest, TerminatedSaveLeavesOldFileAndNoTrace) {
  const std::string addresses = dir_.File("many.txt");
  {
    // The inner scope closes the stream, so the whole file is written before the program starts to
    // read it.
    std::ofstream out(addresses, std::ios::binary);
    // Three million different domains make the save last long enough to be caught while it is
    // still going on.
    for (int i = 0; i < 3'000'000; ++i) out << "u@domain-" << i << ".example\n";
  }
  // A folder of its own for the output: the input, open at the same time, lies outside it and
  // cannot be taken for the save.
  const std::string folder = dir_.File("out");
  std::filesystem::create_directory(folder);
  const std::string output = folder + "/domains.txt";
  test::WriteBytes(output, "alt.de\r\n");

  const pid_t child = Start({"-x", "", "-o", output, addresses}, [] {});
  // Wait until the program holds a file in the output folder open: the
  // new list being written.
  bool saving = false;
  while (!saving && Running(child)) saving = HoldsFileIn(child, folder);
  // The process id still belongs to this child even if it has ended, because Running() leaves it
  // uncollected until the waitpid() below. The signal therefore cannot reach an unrelated process.
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);

  // Checked after waitpid(), so the child is collected even when this assertion leaves the test.
  ASSERT_TRUE(saving) << "the save was never seen";
  // Tidying up and then exiting with a code such as 143 would not do: the parent has to see that
  // SIGTERM itself ended the program.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  // No half-written list may stay under another name, and the next check shows that the old file
  // was not opened for overwriting.
  EXPECT_EQ(FilesIn(folder), Lines{"domains.txt"});
  EXPECT_EQ(test::ReadBytes(output), "alt.de\r\n");
}

// A calling program may leave standard input non-blocking; the first bytes
// are waited for, not taken as a failure.
TEST_F(CliTest, NonBlockingStandardInputIsWaitedFor) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string out = dir_.File(".stdout");
  const pid_t child = Start({"-x", "", "-"}, [&] {
    dup2(ends[0], STDIN_FILENO);
    // The child's copy of the write end has to go. With it open the program would itself keep its
    // input alive and wait for an end that does not come.
    close(ends[1]);
    // The flag belongs to the open pipe end and not to the process image, so it is still set after
    // execv().
    fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    RedirectOrDie(out, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  });
  close(ends[0]);
  // The pause gives the program time to start and meet an empty pipe, where a non-blocking read
  // fails with EAGAIN instead of waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string late = "a@late.de\n";
  ASSERT_EQ(write(ends[1], late.data(), late.size()),
            static_cast<ssize_t>(late.size()));
  // With the last write end closed the program sees the end of its input; left open, waitpid()
  // below would not return.
  close(ends[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(test::ReadBytes(out), "late.de\r\n");
}

// A named pipe as output: refused when nobody reads it; ended by SIGPIPE,
// as a filter is, when its reader goes away.
TEST_F(CliTest, PipeAsOutput) {
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string good = File("good.txt", "a@neu.org\r\n");
  // Opening a named pipe for writing normally waits until somebody reads it, so a plain open would
  // hang here instead of failing.
  const Outcome unread = Run({"-o", fifo, good});
  EXPECT_EQ(unread.exit_code, 1);
  EXPECT_EQ(unread.err, "domainsammler-cli: Datei " + fifo +
                            " kann nicht erstellt werden.\n");

  std::string many;
  // The resulting list has 208,890 bytes, more than the 65,536 a Linux pipe holds by default. The
  // program is thus still writing when the reader goes away.
  for (int i = 0; i < 20'000; ++i) many += "u@d" + std::to_string(i) + ".de\n";
  const std::string addresses = File("many.txt", many);
  // O_NONBLOCK lets the reader open the pipe before there is a writer. O_CLOEXEC keeps it out of
  // the program, which would otherwise hold a reader of its own pipe and get no SIGPIPE.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const pid_t child = Start({"-x", "", "-o", fifo, addresses}, [] {});
  // The reader leaves only once the program has started writing to it.
  pollfd first_bytes{reader, POLLIN, 0};
  // Waits up to two minutes for output. A hang-up would also make poll() return 1, so the read
  // below makes sure that a byte really came.
  ASSERT_EQ(poll(&first_bytes, 1, 120'000), 1) << "nothing was written";
  char byte = 0;
  ASSERT_EQ(read(reader, &byte, 1), 1);
  close(reader);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
}

// In the first cases the output file must keep its old text although a readable input stands
// beside the bad one: nothing may be written before all inputs have been read.
TEST_F(CliTest, FailuresExitOneAndWriteNothing) {
  const std::string good = File("good.txt", "a@neu.org\r\n");
  const std::string output = File("domains.txt", "alt.de\r\n");
  const std::string missing = dir_.File("fehlt.txt");
  const std::string folder = dir_.path();
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // /dev/full can be opened but refuses each write for lack of space, so the last case fails while
  // writing, after the inputs were read without trouble.
  const std::vector<Case> cases = {
      {{"-o", output, good, missing},
       "Datei " + missing + " kann nicht geöffnet werden."},
      {{"-o", output, folder, good}, folder + " ist ein Ordner, keine Datei."},
      {{"-o", output, good, dir_.File("*.xyz")},
       "Keine Datei passt zu " + dir_.File("*.xyz") + "."},
      {{"-o", dir_.File("nirgends/x.txt"), good},
       "Datei " + dir_.File("nirgends/x.txt") +
           " kann nicht erstellt werden: Der Ordner " + dir_.File("nirgends") +
           " existiert nicht."},
      {{"-o", "/dev/full", good}, "Stream-Schreibfehler."},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "domainsammler-cli: " + c.err + "\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(test::ReadBytes(output), "alt.de\r\n");
  }
}

// A workbook gives the domains of its rows, named, on standard input, and
// through a pipe, which cannot be read twice; a bad one is named and why.
TEST_F(CliTest, WorkbookGivesTheDomainsOfItsRowsFromAnyInput) {
  const std::string workbooks = DOMAINSAMMLER_TEST_WORKBOOKS;
  const std::string book = workbooks + "/gemeinsame_texte.xlsx";
  const std::string bytes = test::ReadBytes(book);
  // The .tsv run supplies the expected list, so the domains are not spelled out here. It must
  // succeed and give some text, or the comparisons below could agree on nothing.
  const Outcome text = Run({"-a", "-c", workbooks + "/gemeinsame_texte.tsv"});
  ASSERT_EQ(text.exit_code, 0);
  ASSERT_NE(text.out, "");
  EXPECT_EQ(Run({"-a", "-c", book}).out, text.out);
  // Run() takes standard input from a regular file, which can be read from any position; the pipe
  // below has no such way back.
  EXPECT_EQ(Run({"-a", "-c", "-"}, bytes).out, text.out);

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const std::string out = dir_.File(".stdout");
  const pid_t child = Start({"-a", "-c", "-"}, [&] {
    // As long as the program held this write end itself, it would not see the end of the workbook.
    close(pipe_ends[1]);
    if (dup2(pipe_ends[0], STDIN_FILENO) < 0) _exit(126);
    RedirectOrDie(out, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  });
  close(pipe_ends[0]);
  ASSERT_EQ(write(pipe_ends[1], bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  close(pipe_ends[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(test::ReadBytes(out), text.out);

  // An encrypted workbook is refused with code 1 and a message that says what to do, instead of
  // giving an empty list.
  const std::string locked = workbooks + "/verschluesselt.xlsx";
  const Outcome refused = Run({"-a", locked});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "domainsammler-cli: Datei " + locked +
                             " ist verschlüsselt; bitte ohne Kennwort "
                             "speichern.\n");
}

// Each problem is named in German and in full, never as a byte of it.
TEST_F(CliTest, UsageErrorsExitTwo) {
  // The test creates none of the files named here. Code 2 instead of 1 thus shows that the
  // arguments are judged before a file is opened. "--ex" begins two option names, so it is refused
  // rather than matched to one of them.
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{}, "keine Adressdatei angegeben"},
      {{"-x"}, "Option „-x“ braucht einen Wert"},
      {{"a.txt", "--output"}, "Option „--output“ braucht einen Wert"},
      {{"--unbekannt", "a.txt"}, "unbekannte Option „--unbekannt“"},
      {{"-Ümläut Liste.txt"},
       "unbekannte Option „-Ümläut Liste.txt“\nDateinamen, die mit „-“ "
       "beginnen, kommen hinter „--“, etwa:\n  domainsammler-cli -- "
       "'-Ümläut Liste.txt'"},
      {{"--ex", "a", "a.txt"},
       "mehrdeutige Option „--ex“ (--exceptions, --exceptions-file)"},
      {{"--help=ja"}, "Option „--help“ nimmt keinen Wert"},
      {{"-o", "out.txt"}, "keine Adressdatei angegeben"},
      {{"-o", "", "a.txt"}, "Option „-o“ braucht einen Dateinamen"},
      {{"-x", "a.de", "-X", "a.txt", "b.txt"},
       "-x und -X schließen einander aus"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.exit_code, 2) << testing::PrintToString(c.args);
    // rfind() from position 0 asks whether the text begins with the problem; the usage text that
    // follows is checked by its opening words.
    EXPECT_EQ(outcome.err.rfind("domainsammler-cli: " + c.problem + "\n", 0),
              0u)
        << outcome.err;
    EXPECT_NE(outcome.err.find("Aufruf: domainsammler-cli"), std::string::npos);
    EXPECT_EQ(outcome.out, "");
  }
}

// A file whose name starts with "-" is read when it stands after "--".
TEST_F(CliTest, DoubleDashEndsOptions) {
  test::WriteBytes(dir_.File("-x.txt"), "a@b.de\n");
  // The name has to begin with "-", which a full path would not, so the program must start inside
  // the folder. The child inherits the working folder, which is put back before anything is
  // checked.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const Outcome outcome = Run({"-x", "", "--", "-x.txt"});
  std::filesystem::current_path(before);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "b.de\r\n");
}

// Address mode, counts and the spreadsheet format on an Outlook export;
// the first-"@" rule stays as it was.
TEST_F(CliTest, AddressModeCountsAndCsv) {
  const std::string file =
      File("kontakte.csv",
           "\"Vorname\";\"Nachname\";\"E-Mail-Adresse\";\"Anzeigename\"\r\n"
           "\"Max\";\"Muster\";\"max@firma.de\";\"Max (max@firma.de)\"\r\n"
           "\"J\xFCrgen\";\"M\xFCller\";\"j@M\xDCLLER.de\";\"\"\r\n"
           "\"A\";\"B\";\"a@gmx.net\";\"x@firma.de, y@kunde.at\"\r\n");
  const std::string more =
      File("mehr.txt", "a@zeta.de\nb@zeta.de\nc@zeta.de\n");
  // A domain beginning with "=" would be calculated as a formula by a spreadsheet; the CSV case
  // expects an apostrophe in front and quotes around it.
  const std::string formula = File("formel.txt", "x@=1+2\r\n");
  // Grouping goes by public suffixes: co.uk and github.io are such suffixes, so one more label is
  // kept and a.b.github.io becomes b.github.io.
  const std::string hosts =
      File("hosts.txt",
           "a@vertrieb.firma.de b@mail.firma.de\nc@kunde.firma.co.uk\n"
           "d@firma.de\ne@a.b.github.io\n");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-x", "", file},
       "firma.de\";\"max (max@firma.de)\"\r\n"
       "gmx.net\";\"x@firma.de, y@kunde.at\"\r\n"
       "m\xDCller.de\";\"\"\r\n"},
      {{"-a", "-x", "", file},
       "firma.de\r\ngmx.net\r\nkunde.at\r\nm\xC3\xBCller.de\r\n"},
      {{"--addresses", "--no-freemail", "--count", "--by-count", file, more},
       "3\tzeta.de\r\n2\tfirma.de\r\n1\tkunde.at\r\n1\tm\xC3\xBCller.de\r\n"},
      {{"-a", "-c", "--csv", "-x", "kunde.at", file},
       "\xEF\xBB\xBF"
       "Domain;Anzahl\r\nfirma.de;2\r\ngmx.net;1\r\n"
       "m\xC3\xBCller.de;1\r\n"},
      {{"-a", "-g", "-c", "--by-count", "-x", "mail.firma.de", hosts},
       "2\tfirma.de\r\n1\tb.github.io\r\n1\tfirma.co.uk\r\n"},
      {{"--group", "-x", "", hosts},
       "b.github.io\r\nfirma.co.uk\r\nfirma.de\r\n"
       "vertrieb.firma.de b@mail.firma.de\r\n"},
      {{"--csv", "-x", "", file, formula},
       "\xEF\xBB\xBF"
       "Domain\r\n\"'=1+2\"\r\n\"firma.de\"\";\"\"max (max@firma.de)\"\"\"\r\n"
       "\"gmx.net\"\";\"\"x@firma.de, y@kunde.at\"\"\"\r\n"
       "\"m\xC3\x9Cller.de\"\";\"\"\"\"\"\r\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(outcome.err, "");
  }
}

// Address mode writes each domain in one form, or in its ASCII form when
// asked; an exception that names no domain is a wrong call with -x and
// ignored, with a word, from a file.
TEST_F(CliTest, AddressModeOneFormPunycodeAndIgnoredExceptions) {
  // One domain in three spellings: u with a combining diaeresis, the ASCII form, and a Latin-1
  // byte in a file that is otherwise UTF-8. Together they give the count 3.
  const std::string file =
      File("a.txt",
           "a@mu\xCC\x88ller.de; b@xn--mller-kva.de\nc@M\xDCLLER.de\n"
           "d@pozna\xC5\x84.pl e@inne.pl f@zeta.de\n");
  const Outcome one_form = Run({"-a", "-c", "-x", "pozna\xC5\x84.pl", file});
  EXPECT_EQ(one_form.exit_code, 0) << one_form.err;
  EXPECT_EQ(one_form.out,
            "1\tinne.pl\r\n3\tm\xC3\xBCller.de\r\n1\tzeta.de\r\n");
  const Outcome ascii = Run({"-a", "--punycode", "--csv", "-x", "", file});
  EXPECT_EQ(ascii.out,
            "\xEF\xBB\xBF"
            "Domain\r\ninne.pl\r\nxn--mller-kva.de\r\nxn--pozna-07a.pl\r\n"
            "zeta.de\r\n");

  // One bad name spoils the whole call, though zeta.de beside it is valid: code 2 and no output.
  const Outcome typed = Run({"-a", "-x", "zeta.de \xF0\x9F\x98\x80.pl", file});
  EXPECT_EQ(typed.exit_code, 2);
  EXPECT_EQ(typed.out, "");
  EXPECT_EQ(typed.err,
            "domainsammler-cli: die Ausnahme \xE2\x80\x9E\xF0\x9F\x98\x80.pl"
            "\xE2\x80\x9C nennt keine Domain.\n");
  // From a file the bad line is reported and skipped while the rest still applies, so zeta.de is
  // missing from the output and the code is 0.
  const std::string list = File("ausnahmen.txt", "zeta.de\n-x.de\n");
  const Outcome listed = Run({"-a", "-X", list, file});
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_EQ(listed.out, "inne.pl\r\nm\xC3\xBCller.de\r\npozna\xC5\x84.pl\r\n");
  EXPECT_EQ(listed.err,
            "domainsammler-cli: die Ausnahme \xE2\x80\x9E-x.de\xE2\x80\x9C "
            "nennt keine Domain und bleibt unbeachtet.\n");
}

// Notepad's "Unicode": address mode reads it; the first-"@" rule says why
// it found nothing.
TEST_F(CliTest, Utf16FileIsReadOrNamed) {
  // FF FE marks UTF-16 with the low byte first, so each ASCII character is followed by a zero
  // byte.
  std::string bytes = "\xFF\xFE";
  for (const char c : std::string("Name;E-Mail\r\nM;m@firma.de\r\n")) {
    // The braces append both characters by count; as a C string the text would end before the zero
    // byte.
    bytes += {c, '\0'};
  }
  const std::string file = File("unicode.txt", bytes);
  const Outcome addresses = Run({"-a", file});
  EXPECT_EQ(addresses.out, "firma.de\r\n");
  EXPECT_EQ(addresses.err, "");
  // Finding nothing is no failure here: the code stays 0, and the hint goes to standard error so
  // that the list itself stays empty.
  const Outcome first_at = Run({file});
  EXPECT_EQ(first_at.exit_code, 0);
  EXPECT_EQ(first_at.out, "");
  EXPECT_EQ(first_at.err,
            "domainsammler-cli: " + file +
                " sieht nach UTF-16 aus (Editor: \"Unicode\"); -a liest "
                "solche Dateien.\n");
}

// Cards, mail and compressed files read by what they hold, from a file or
// a pipe; what stops short is said on standard error, the rest written.
TEST_F(CliTest, ShapesAreReadAndWhatStopsShortIsSaid) {
  const std::string records = DOMAINSAMMLER_TEST_RECORDS;
  const std::string cards = test::ReadBytes(records + "/vobject.vcf");
  const Outcome from_file = Run({"-a", "-c", records + "/vobject.vcf.gz"});
  EXPECT_EQ(from_file.err, "");
  EXPECT_EQ(Run({"-a", "-c", "-"}, cards).out, from_file.out);
  EXPECT_NE(from_file.out.find("1\tkoala-imports-and-exports.com.au\r\n"),
            std::string::npos);

  const std::string nul =
      File("abbruch.txt", std::string("a@firma.de\nx\0c@kunde.org\n", 24));
  const Outcome cut = Run({nul});
  EXPECT_EQ(cut.exit_code, 0);
  EXPECT_EQ(cut.out, "firma.de\r\n");
  EXPECT_EQ(cut.err, "domainsammler-cli: " + nul +
                         " enthält in Zeile 2 ein NUL-Zeichen; der Rest der "
                         "Datei wurde nicht gelesen. -a liest weiter.\n");
  const Outcome read_on = Run({"-a", nul});
  EXPECT_EQ(read_on.out, "firma.de\r\nkunde.org\r\n");
  EXPECT_EQ(read_on.err, "");

  const std::string open_card =
      File("karte.vcf", "BEGIN:VCARD\nEMAIL:a@firma.de\n");
  const Outcome damaged = Run({"-a", open_card});
  EXPECT_EQ(damaged.exit_code, 0);
  EXPECT_EQ(damaged.out, "firma.de\r\n");
  EXPECT_EQ(damaged.err, "domainsammler-cli: Datei " + open_card +
                             ", Zeile 1: die Karte endet nicht mit "
                             "END:VCARD.\n");
}

// A file without any "@" is named, so that an empty result never reads as
// "no more addresses"; a binary one is named so. An empty file says
// nothing.
TEST_F(CliTest, FileWithoutAnyAtIsNamed) {
  const struct {
    const char* name;
    std::string bytes;
    const char* said;  // behind the file's name
  } rows[] = {
      {"namen.txt", "Anna Schmidt\r\nBernd Weiß\r\n",
       " steht keine Zeile mit \u201E@\u201C.\n"},
      {"programm.bin",
       std::string("\x7F"
                   "ELF\x02\x01\0\0x",
                   9),
       " steht keine Zeile mit \u201E@\u201C; sie enthält NUL-Zeichen, ist "
       "also wohl keine Textdatei, sondern etwa ein Programm, ein Bild oder "
       "ein anderes Archiv.\n"},
      {"leer.txt", "", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string file = File(row.name, row.bytes);
    const Outcome addresses = Run({"-a", file});
    EXPECT_EQ(addresses.exit_code, 0);
    EXPECT_EQ(addresses.out, "");
    EXPECT_EQ(addresses.err, row.said == nullptr
                                 ? ""
                                 : "domainsammler-cli: In " + file + row.said);
  }
  // The rule of lines too; a text with an "@" says nothing.
  const std::string names = File("namen.txt", "Anna\r\n");
  EXPECT_EQ(Run({names}).err, "domainsammler-cli: In " + names +
                                  " steht keine Zeile mit \u201E@\u201C.\n");
  EXPECT_EQ(Run({"-a", File("a.txt", "x@ firma.de\n")}).err, "");
}

// The exceptions file is read as address files are: UTF-16 without a mark
// and Windows-1252 too.
TEST_F(CliTest, ExceptionsFileTakesTheEncodingsOfAddressFiles) {
  const std::string file = File("a.txt", "a@m\xC3\xBCller.de\nb@firma.de\n");
  std::string utf16;
  for (const char c : std::string("firma.de\r\n")) utf16 += {c, '\0'};
  for (const std::string& list :
       {File("x16.txt", utf16), File("x1252.txt", "m\xFCller.de\r\n")}) {
    for (const bool addresses : {true, false}) {
      std::vector<std::string> args = {"-X", list, file};
      if (addresses) args.insert(args.begin(), "-a");
      const Outcome outcome = Run(args);
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(outcome.out, list.ends_with("x16.txt") ? "m\xC3\xBCller.de\r\n"
                                                       : "firma.de\r\n");
    }
  }
}

TEST_F(CliTest, HelpAndVersion) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Beispiele:"), std::string::npos);
  EXPECT_NE(help.out.find("\"example.com gmx.de web.de\""), std::string::npos);
  EXPECT_NE(help.out.find("-a, --addresses"), std::string::npos);
  EXPECT_NE(help.out.find("--punycode"), std::string::npos);
  EXPECT_NE(help.out.find("-g, --group"), std::string::npos);
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("domainsammler-cli ", 0), 0u);
  EXPECT_NE(version.out.find("Public Suffix List vom 20"), std::string::npos);
  const Outcome free_mail = Run({"--freemail-list"});
  EXPECT_EQ(free_mail.exit_code, 0);
  // The newlines on both sides ask for a whole line, so web.de inside a longer name does not
  // count.
  for (const char* domain : {"\ngmx.de\n", "\nweb.de\n", "\ngmail.com\n"}) {
    EXPECT_NE(free_mail.out.find(domain), std::string::npos) << domain;
  }
  EXPECT_EQ(free_mail.out.find("apple.com"), std::string::npos);
}

}  // namespace
