/*
 * Checks how the built program behaves on Windows: names and arguments in any script, line ends,
 * locked files, pipes and cmd wildcards. Run() opens files as inheritable handles, Start() passes
 * them to the new process, the test closes its own copies, and WaitForExit() gets the exit code
 * before the files are read. PipedOutput() and the test of the leaving reader do the same with a
 * pipe, whose end on the test's side must not be inherited. Start() gives out a process handle
 * that WaitForExit() closes, so each may be waited for once.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/utf16.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

// Runs the real domainsammler-cli.exe as a Windows shell would: the command
// line as UTF-16, standard handles redirected to files or pipes.
namespace {

using test::FilesIn;
using test::Lines;

struct Outcome {
  DWORD exit_code = 0;
  std::string out;
  std::string err;
};

// The program's path as Windows names it; the build names it as Linux does
// when wine runs the tests.
std::wstring ProgramPath() {
  std::string path = DOMAINSAMMLER_CLI;
  // For example "/build/cli.exe" becomes "Z:\build\cli.exe": wine by default shows the Linux root
  // as drive Z.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return core::Widen(path);
}

// `argument` quoted as CommandLineToArgvW() reads it back.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  // Counts the backslashes just read and holds them back, because their number in the result
  // depends on what follows: they are special when a quote comes next and plain otherwise.
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote each backslash is doubled and one more escapes the quote itself: one
    // backslash and a quote become three backslashes and a quote. Before another character, as in
    // C:\x, they stay as they are.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote comes next, so trailing backslashes are doubled too. Otherwise a folder name
  // ending in one would escape that quote and run into the next argument.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// A handle reaches the child when it was opened as inheritable, which the TRUE here does. The
// sharing flags let others open, write or replace the file while it is held.
HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(core::Widen(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class CliWindowsTest : public ::testing::Test {
 protected:
  // Starts the program with `args` and the given standard handles; returns
  // its process handle.
  static HANDLE Start(const std::vector<std::string>& args, HANDLE in,
                      HANDLE out, HANDLE err) {
    // The program's path leads the command line although CreateProcessW() also gets it separately,
    // because the C runtime takes argv[0] from here; without it the first argument would be lost.
    std::wstring command_line = Quoted(ProgramPath());
    for (const std::string& arg : args) {
      command_line += L" " + Quoted(core::Widen(arg));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles below are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW() may write into the command line, so it gets the string's own buffer. TRUE
    // passes on all inheritable handles of the test, not just these three, which is why pipe ends
    // meant for the test are excluded by hand.
    EXPECT_TRUE(CreateProcessW(ProgramPath().c_str(), command_line.data(),
                               nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &process))
        << GetLastError();
    CloseHandle(process.hThread);
    return process.hProcess;
  }

  // The code is fetched after the wait, since a running process reports STILL_ACTIVE. The handle
  // is closed here and must not be used afterwards.
  static DWORD WaitForExit(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
  }

  // Runs the program with `input` on its standard input, and its output
  // and errors in files.
  Outcome Run(const std::vector<std::string>& args,
              const std::string& input = "") const {
    const std::string in = dir_.File(".stdin");
    const std::string out = dir_.File(".stdout");
    const std::string err = dir_.File(".stderr");
    test::WriteBytes(in, input);
    // CREATE_ALWAYS empties what an earlier run of the same test left in the output files.
    const HANDLE handles[] = {Inheritable(in, GENERIC_READ, OPEN_EXISTING),
                              Inheritable(out, GENERIC_WRITE, CREATE_ALWAYS),
                              Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS)};
    const HANDLE process = Start(args, handles[0], handles[1], handles[2]);
    // The child has its own copies by now, so closing these takes nothing from it.
    for (const HANDLE handle : handles) CloseHandle(handle);
    const DWORD code = WaitForExit(process);
    return {code, test::ReadBytes(out), test::ReadBytes(err)};
  }

  // A name may include a subfolder, which the test has to create first.
  std::string File(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_.File(name);
    test::WriteBytes(path, bytes);
    return path;
  }

  // The standard output of a run with `input` written into a pipe as its
  // standard input; a pipe cannot be read twice or positioned.
  static std::string PipedOutput(const std::string& out,
                                 const std::vector<std::string>& args,
                                 const std::string& input) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return "no pipe";
    // If the program inherited the write end, it would keep its own input open and wait forever
    // for the end.
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    const HANDLE out_file = Inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
    // Output and errors share one file, so an unexpected message spoils the comparison and becomes
    // visible in the test's report.
    const HANDLE process = Start(args, read_end, out_file, out_file);
    // With the program as sole reader, the write below fails if it ends early, instead of blocking
    // on a full pipe.
    CloseHandle(read_end);
    CloseHandle(out_file);
    DWORD written = 0;
    const bool wrote =
        WriteFile(write_end, input.data(), input.size(), &written, nullptr);
    // This ends the program's input; it has to come before the wait, or both sides would wait for
    // each other.
    CloseHandle(write_end);
    const DWORD code = WaitForExit(process);
    // A failure is returned as text that matches no expected list, so the caller's comparison
    // fails and shows the code.
    if (!wrote || code != 0) return "failed with " + std::to_string(code);
    return test::ReadBytes(out);
  }

  test::TempDir dir_;
};

// The byte 1A is Ctrl+Z, where a file read in text mode would end; its domain must still come out.
// A lone carriage return also ends a line. Text mode on output would turn each "\r\n" into
// "\r\r\n".
TEST_F(CliWindowsTest, RedirectedOutputGetsEachCrLfOnce) {
  const std::string addresses =
      File("a.txt", "a@b.de\r\nc@d.de\nx@\x1A.de\re@b.de");
  const Outcome outcome = Run({"-x", "", addresses});
  EXPECT_EQ(outcome.exit_code, 0u) << outcome.err;
  EXPECT_EQ(outcome.out, "\x1A.de\r\nb.de\r\nd.de\r\n");
  EXPECT_EQ(outcome.err, "");
}

// The umlauts stand in the folder, the address file, the exceptions file and the output file, so
// each way a name enters the program is covered.
TEST_F(CliWindowsTest, NamesBeyondTheCodePageWorkEverywhere) {
  const std::string folder = dir_.File("Straße");
  ASSERT_TRUE(CreateDirectoryW(core::Widen(folder).c_str(), nullptr));
  const std::string addresses =
      File("Straße\\Kundenliste Müller.txt", "a@m\xC3\xBCller.de\nb@gmx.de\n");
  const std::string exceptions = File("Ausnahmen für Ärger.txt", "gmx.de\n");
  const std::string output = folder + "\\Ärger ½.csv";
  const Outcome outcome = Run({"-X", exceptions, "-o", output, addresses});
  EXPECT_EQ(outcome.exit_code, 0u) << outcome.err;
  EXPECT_EQ(test::ReadBytes(output), "m\xC3\xBCller.de\r\n");
  // The folder holds the input and the finished list, with no temporary file beside them.
  EXPECT_EQ(FilesIn(test::PathOf(folder)),
            (Lines{"Kundenliste Müller.txt", "Ärger ½.csv"}));
}

// A name typed on the command line in any script is one domain in its one
// form; one that names no domain is a wrong call, named in German.
TEST_F(CliWindowsTest, ExceptionsTypedInAnyScriptTakeTheOneForm) {
  const std::string addresses =
      File("a.txt", "a@pozna\xC5\x84.pl b@inne.pl c@MU\xCC\x88LLER.de\r\n");
  // The exception is typed with a capital letter and the file has the small one, yet the domain is
  // dropped: both are brought to one form before they are compared.
  const Outcome ascii =
      Run({"-a", "--punycode", "-x", "POZNA\xC5\x83.pl", addresses});
  EXPECT_EQ(ascii.exit_code, 0u) << ascii.err;
  EXPECT_EQ(ascii.out, "inne.pl\r\nxn--mller-kva.de\r\n");
  // The euro sign cannot stand in a domain name, so this is a wrong call with code 2 rather than
  // an exception that matches nothing.
  const Outcome wrong = Run({"-a", "-x", "\xE2\x82\xAC.pl", addresses});
  EXPECT_EQ(wrong.exit_code, 2u);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err,
            "domainsammler-cli: die Ausnahme \xE2\x80\x9E\xE2\x82\xAC.pl"
            "\xE2\x80\x9C nennt keine Domain.\r\n");
}

// Grouped, the subdomains of one company count as it, in any script.
TEST_F(CliWindowsTest, GroupedSubdomainsCountAsTheirCompany) {
  // post.M\xDCLLER.de is Latin-1 and reduces to the domain that the next address gives in ASCII
  // form, hence the 2. As co.uk is a public suffix, x.y.firma.co.uk reduces to firma.co.uk.
  const std::string addresses =
      File("a.txt",
           "a@post.M\xDCLLER.de\r\nb@xn--mller-kva.de c@x.y.firma.co.uk\r\n");
  const Outcome grouped = Run({"-a", "-g", "-c", "--punycode", addresses});
  EXPECT_EQ(grouped.exit_code, 0u) << grouped.err;
  EXPECT_EQ(grouped.out, "1\tfirma.co.uk\r\n2\txn--mller-kva.de\r\n");
}

// German and whole, also where a name holds umlauts; the old list stays.
TEST_F(CliWindowsTest, FailuresAreToldInGermanAndWriteNothing) {
  const std::string good = File("gut.txt", "a@neu.org\r\n");
  const std::string output = File("Domänen.txt", "alt.de\r\n");
  const std::string missing = dir_.File("fehlt ü.txt");
  Outcome outcome = Run({"-o", output, good, missing});
  EXPECT_EQ(outcome.exit_code, 1u);
  EXPECT_EQ(outcome.err, "domainsammler-cli: " +
                             test::MissingFileMessage(missing) + ".\r\n");

  // This handle shares the file for reading alone, as an office program might: while it is open,
  // others can neither write the file nor delete or rename it.
  const HANDLE held =
      CreateFileW(core::Widen(output).c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  outcome = Run({"-o", output, good});
  // Released before the checks, so the handle is gone when the file is read again below.
  CloseHandle(held);
  EXPECT_EQ(outcome.exit_code, 1u);
  EXPECT_EQ(outcome.err,
            "domainsammler-cli: Datei " + output +
                " kann nicht erstellt werden: Sie ist in einem anderen "
                "Programm geöffnet.\r\n");
  EXPECT_EQ(test::ReadBytes(output), "alt.de\r\n");

  // Each says why: a folder, a missing folder to save into.
  const std::string folder = test::Utf8(dir_.path());
  const std::string nowhere = dir_.File("nirgends\\x.txt");
  for (const auto& [args, err] :
       {std::pair{std::vector<std::string>{"-o", output, folder},
                  folder + " ist ein Ordner, keine Datei."},
        std::pair{std::vector<std::string>{"-o", nowhere, good},
                  "Datei " + nowhere + " kann nicht erstellt werden: Der " +
                      "Ordner " + dir_.File("nirgends") +
                      " existiert nicht."}}) {
    outcome = Run(args);
    EXPECT_EQ(outcome.exit_code, 1u);
    EXPECT_EQ(outcome.err, "domainsammler-cli: " + err + "\r\n");
  }
  EXPECT_EQ(test::ReadBytes(output), "alt.de\r\n");
  // After all these failures the folder holds the files of Run() and the two inputs, so no attempt
  // left a partial list behind.
  EXPECT_EQ(FilesIn(dir_.path()),
            (Lines{".stderr", ".stdin", ".stdout", "Domänen.txt", "gut.txt"}));
}

TEST_F(CliWindowsTest, StandardInputFromAPipeIsRead) {
  EXPECT_EQ(
      PipedOutput(dir_.File("out.txt"), {"-x", "", "-"}, "a@b.de\nc@d.de\n"),
      "b.de\r\nd.de\r\n");
}

TEST_F(CliWindowsTest, WorkbookGivesItsDomainsNamedAndThroughAPipe) {
  const std::string workbooks = DOMAINSAMMLER_TEST_WORKBOOKS;
  const std::string book = workbooks + "/gemeinsame_texte.xlsx";
  // The rows as plain text supply the expected list. Its exit code is checked first, so that a
  // failed run is not taken as the measure.
  const Outcome text = Run({"-a", "-c", workbooks + "/gemeinsame_texte.tsv"});
  ASSERT_EQ(text.exit_code, 0u) << text.err;
  EXPECT_EQ(Run({"-a", "-c", book}).out, text.out);
  EXPECT_EQ(PipedOutput(dir_.File("out.txt"), {"-a", "-c", "-"},
                        test::ReadBytes(book)),
            text.out);
}

// As a filter ends on Linux when its reader leaves: quietly, with the code
// a shell gives a program that SIGPIPE ended.
TEST_F(CliWindowsTest, ReaderThatLeavesEndsTheProgramQuietly) {
  std::string many;
  for (int i = 0; i < 20'000; ++i) many += "u@d" + std::to_string(i) + ".de\n";
  const std::string addresses = File("viele.txt", many);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // The list comes to 208,890 bytes against a buffer of about 4096, so the program is still
  // writing when the reader leaves.
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 4096));
  // An inherited read end would keep a reader alive inside the program itself, and its writes
  // would block instead of failing.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  const std::string err = dir_.File(".stderr");
  const HANDLE err_file = Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE process =
      Start({"-x", "", addresses}, nullptr, write_end, err_file);
  // With the test's copy closed, the read below returns with an error if the program ends without
  // writing, rather than waiting forever.
  CloseHandle(write_end);
  CloseHandle(err_file);
  char first[16];
  DWORD got = 0;
  // Waits until the program has really begun to write; closing earlier would test a pipe that
  // never had a reader at work.
  ASSERT_TRUE(ReadFile(read_end, first, sizeof first, &got, nullptr));
  CloseHandle(read_end);
  // 141 is 128 plus 13, the number of SIGPIPE.
  EXPECT_EQ(WaitForExit(process), 141u);
  EXPECT_EQ(test::ReadBytes(err), "");
}

// cmd hands "*" and "?" over as they are: the program matches them, as
// Windows programs do; "/?" and the examples speak cmd.
TEST_F(CliWindowsTest, WildcardsHelpAndQuotesAsCmdHasThem) {
  File("kunden1.csv", "a@eins.de\n");
  File("kunden2.csv", "b@zwei.de\n");
  File("lieferanten.csv", "c@drei.de\n");
  // "?" stands for one character, so kunden1 and kunden2 match while lieferanten does not.
  const Outcome matched = Run({"-x", "", dir_.File("kunden?.csv")});
  EXPECT_EQ(matched.exit_code, 0u) << matched.err;
  EXPECT_EQ(matched.out, "eins.de\r\nzwei.de\r\n");
  const Outcome all = Run({"-x", "", dir_.File("*.csv")});
  EXPECT_EQ(all.out, "drei.de\r\neins.de\r\nzwei.de\r\n");
  // A pattern that matches nothing is a failure naming the pattern, not an empty list with code 0.
  const std::string none = dir_.File("fehlt*.csv");
  const Outcome missing = Run({none});
  EXPECT_EQ(missing.exit_code, 1u);
  EXPECT_EQ(missing.err,
            "domainsammler-cli: Keine Datei passt zu " + none + ".\r\n");

  const Outcome help = Run({"/?"});
  EXPECT_EQ(help.exit_code, 0u);
  EXPECT_NE(help.out.find("-x \"firma.de gmx.de\""), std::string::npos);
  // cmd does not treat single quotes as quotes, so an example using them would not work when
  // copied.
  EXPECT_EQ(help.out.find('\''), std::string::npos);
}

}  // namespace
