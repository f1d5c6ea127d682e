#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the real executable as a user's shell would, with `input` on its
// standard input.
class CliTest : public ::testing::Test {
 protected:
  Outcome Run(const std::vector<std::string>& args,
              const std::string& input = "") const {
    const std::string in = dir_.File(".stdin");
    const std::string out = dir_.File(".stdout");
    const std::string err = dir_.File(".stderr");
    test::WriteBytes(in, input);
    const pid_t child = fork();
    if (child == 0) {
      RedirectOrDie(in, STDIN_FILENO, O_RDONLY);
      RedirectOrDie(out, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
      RedirectOrDie(err, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
      std::vector<char*> argv = {const_cast<char*>(DOMAINSAMMLER_CLI)};
      for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(DOMAINSAMMLER_CLI, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadBytes(out),
            test::ReadBytes(err)};
  }

  static void RedirectOrDie(const std::string& path, int target, int flags) {
    const int fd = open(path.c_str(), flags, 0644);
    if (fd < 0 || dup2(fd, target) < 0) _exit(126);
    close(fd);
  }

  std::string File(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_.File(name);
    test::WriteBytes(path, bytes);
    return path;
  }

  test::TempDir dir_;
};

TEST_F(CliTest, MergesFilesInOrderOntoStandardOutput) {
  const std::string first = File("first.txt", "a@Zeta.org\r\nb@gmx.de\r\n");
  const std::string second = File("second", "c@alpha.org\nkeine Adresse\n");
  const Outcome outcome = Run({first, "-", second}, "d@mitte.org\r\n");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "alpha.org\r\nmitte.org\r\nzeta.org\r\n");
  EXPECT_EQ(outcome.err, "");
}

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
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << testing::PrintToString(c.args);
  }
}

TEST_F(CliTest, OutputOptionReplacesExistingFile) {
  const std::string output = File("domains.txt", "alt.de\r\n");
  const Outcome outcome = Run({"-o", output, File("a.txt", "a@neu.org\r\n")});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(test::ReadBytes(output), "neu.org\r\n");
}

TEST_F(CliTest, FailuresExitOneAndWriteNothing) {
  const std::string good = File("good.txt", "a@neu.org\r\n");
  const std::string output = File("domains.txt", "alt.de\r\n");
  const std::string missing = dir_.File("fehlt.txt");
  const std::string folder = dir_.path();
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"-o", output, good, missing},
       "Datei " + missing + " kann nicht geöffnet werden."},
      {{"-o", output, folder, good},
       "Datei " + folder + " kann nicht geöffnet werden."},
      {{"-o", dir_.File("nirgends/x.txt"), good},
       "Datei " + dir_.File("nirgends/x.txt") + " kann nicht erstellt werden."},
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

TEST_F(CliTest, UsageErrorsExitTwo) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"-x"},
                                               {"--unbekannt", "a.txt"},
                                               {"-o", "out.txt"}}) {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exit_code, 2) << testing::PrintToString(args);
    EXPECT_NE(outcome.err.find("Aufruf: domainsammler-cli"), std::string::npos);
    EXPECT_EQ(outcome.out, "");
  }
}

TEST_F(CliTest, HelpAndVersion) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Beispiele:"), std::string::npos);
  EXPECT_NE(help.out.find("\"example.com gmx.de web.de\""), std::string::npos);
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("domainsammler-cli ", 0), 0u);
}

}  // namespace
