#ifndef DOMAINSAMMLER_CLI_CONSOLE_H_
#define DOMAINSAMMLER_CLI_CONSOLE_H_

#include <optional>
#include <string_view>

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

// Writes `domains`, each followed by a line end, to `output` when it is a
// console that shows text only as its own characters: a Windows console,
// which gets them as UTF-16, each read as UTF-8 where it is, else as
// Windows-1252. False, having written nothing, for any other output, which
// gets the list's bytes as they are.
bool WriteToConsole(const core::StringList& domains, core::NativeFile output);

}  // namespace cli

#endif  // DOMAINSAMMLER_CLI_CONSOLE_H_
