#ifndef DOMAINSAMMLER_CLI_CONSOLE_H_
#define DOMAINSAMMLER_CLI_CONSOLE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_files.h"
#include "core/native_file.h"
#include "core/string_list.h"

// What the command line needs of its system beyond core; console_posix.cpp
// and console_windows.cpp each define it, together with the entry point
// that hands the arguments to RunProgram() as UTF-8.
namespace cli {

// Writes the UTF-8 text `text` to standard output or standard error so
// that it reads whole: as UTF-16 to a Windows console, as bytes elsewhere.
void WriteOut(std::string_view text);
void WriteError(std::string_view text);

// The open output that `path` names as it stands, beyond "-", /dev/stdout
// and /dev/stderr: /dev/fd/N and /proc/self/fd/N on POSIX systems.
std::optional<core::NativeFile> OpenOutputNamedBy(std::string_view path);

// The names of open outputs, as the help lists them.
extern const char kOpenOutputNames[];

// `text` quoted as the system's command line groups words: '…' for POSIX
// shells, "…" for cmd.
std::string Quoted(std::string_view text);

// Whether `argument` asks for the help as the system's own programs take
// it beyond --help: "/?" on Windows.
bool AsksForHelp(std::string_view argument);

// The address files that `names` stand for: on Windows a name with "*" or
// "?" stands for the files it matches, in order, since cmd leaves matching
// to the program; one that matches nothing stays as it is, to be reported.
// Elsewhere the shell has matched them.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& names);

// The text typed into standard input, in UTF-8, when it is a console that
// hands over what was typed only in its own code page: a Windows console,
// read as UTF-16. nullopt for any other input, which is read as bytes.
std::optional<std::string> ReadTypedInput();

// Writes `lines`, each followed by a line end, to `output` when it is a
// console that shows text only as its own characters: a Windows console,
// which gets them as UTF-16, each read as UTF-8 where it is, else as
// Windows-1252. False, having written nothing, for any other output, which
// gets the lines' bytes as they are.
bool WriteToConsole(const core::LineSource& lines, core::NativeFile output);

}  // namespace cli

#endif  // DOMAINSAMMLER_CLI_CONSOLE_H_
