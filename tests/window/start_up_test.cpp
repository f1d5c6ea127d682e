/*
 * These tests cover what happens before a window shows: reading the command line, deriving the
 * title from the executable's path, packing file names for another instance, and laying out the
 * help text. The functions are called directly with plain strings, so no window or second process
 * is needed.
 */
#include "window/start_up.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace window {
namespace {

using Action = StartRequest::Action;
using Args = std::vector<std::string>;

// The first "--" ends the options, so a later "-h" or "--" is a file name, as is a lone "-". Help,
// version and errors leave the file list empty, even when a file came first. A leading "/" marks
// an option on Windows only; elsewhere it begins a path.
TEST(StartUpTest, CommandLineNamesFilesOrAsksForHelp) {
  const struct {
    Args arguments;
    Action action;
    Args files;
    std::string problem;
  } cases[] = {
      {{}, Action::kOpenWindow, {}, ""},
      {{"a.txt", "b.txt"}, Action::kOpenWindow, {"a.txt", "b.txt"}, ""},
      {{"--", "-h", "--"}, Action::kOpenWindow, {"-h", "--"}, ""},
      {{"-"}, Action::kOpenWindow, {"-"}, ""},
      {{"a.txt", "--help"}, Action::kShowHelp, {}, ""},
      {{"-h"}, Action::kShowHelp, {}, ""},
      {{"-v"}, Action::kShowVersion, {}, ""},
      {{"--version"}, Action::kShowVersion, {}, ""},
      {{"-x"}, Action::kUsageError, {}, "unbekannte Option „-x“"},
#ifdef _WIN32
      {{"/?"}, Action::kShowHelp, {}, ""},
      {{"/x"}, Action::kUsageError, {}, "unbekannte Option „/x“"},
#else
      {{"/tmp/a.txt"}, Action::kOpenWindow, {"/tmp/a.txt"}, ""},
#endif
  };
  for (const auto& c : cases) {
    const StartRequest request = ReadCommandLine(c.arguments);
    EXPECT_EQ(request.action, c.action) << testing::PrintToString(c.arguments);
    EXPECT_EQ(request.files, c.files) << testing::PrintToString(c.arguments);
    EXPECT_EQ(request.problem, c.problem);
  }
}

// Both kinds of slash separate folders, and the first character keeps its case while the rest is
// lowered, umlauts included.
TEST(StartUpTest, TitleFollowsExecutableName) {
  const struct {
    std::string path;
    std::string title;
  } cases[] = {
      {"/usr/bin/domainsammler", "domainsammler"},
      {"C:\\Programme\\Project1.exe", "Project1"},
      {"/a/DOMAIN.Sammler.bin", "Domain"},
      {"XY", "Xy"},
      {"/a/\xC3\x84RGER\xC3\x9C", "\xC3\x84rger\xC3\xBC"},  // "ÄRGERÜ"
      {"/a/TIM\xC3\x97X", "Tim\xC3\x97x"},                  // "×" stays
      {"/a/\xC3\xA4I", "\xC3\xA4i"},  // no Turkish dotless i
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationTitle(c.path), c.title);
}

// A round trip must keep an empty list empty, an empty name in its place between two others, and
// bytes that are not UTF-8 unchanged.
TEST(StartUpTest, HandOverCarriesEveryFileName) {
  for (const Args& files :
       {Args{}, Args{"/a b/c.txt"}, Args{"/x.txt", "", "/\xFF\xFE.txt"}}) {
    EXPECT_EQ(HandedOverFiles(HandOverMessage(files)), files);
  }
}

TEST(StartUpTest, HelpFitsATerminal) {
  const std::string help = HelpText();
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // Lengths count bytes, so an umlaut counts as two and the check is stricter than 80 columns.
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace window
