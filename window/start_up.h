#ifndef DOMAINSAMMLER_WINDOW_START_UP_H_
#define DOMAINSAMMLER_WINDOW_START_UP_H_

#include <string>
#include <string_view>
#include <vector>

// How the window program starts, alike on every system: its command line,
// its help, its title, and what a second start hands to the window that is
// open already.
namespace window {

// What the command line asks for.
struct StartRequest {
  enum class Action { kOpenWindow, kShowHelp, kShowVersion, kUsageError };
  Action action = Action::kOpenWindow;
  std::vector<std::string> files;  // to load at start, as given
  std::string problem;             // for kUsageError: what is wrong
};

// Reads `arguments` (without the program's name): "-h"/"--help",
// "-v"/"--version", on Windows "/?" too; "--" ends the options; every other
// argument names an address file.
StartRequest ReadCommandLine(const std::vector<std::string>& arguments);

// The help, in UTF-8, in lines for a terminal; the version line; and the
// text below a usage error.
std::string HelpText();
std::string VersionText();
std::string UsageText();

// The caption of the task-bar entry and failure boxes: the executable's
// file name (UTF-8) without its folder and without everything from its
// first "." on, lower case but for the first character.
std::string ApplicationTitle(std::string_view executable_path);

// The files a second start hands to the open window, as one message, and
// back; an empty list brings the window to the front only.
std::string HandOverMessage(const std::vector<std::string>& files);
std::vector<std::string> HandedOverFiles(std::string_view message);

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_START_UP_H_
