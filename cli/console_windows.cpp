/*
 * Converts between the UTF-8 the program works in and the UTF-16 of the Windows calls. wmain hands
 * the converted arguments to RunProgram, which calls back here to expand patterns, read typed
 * input and write text. Reading and writing first ask GetConsoleMode whether the handle is a
 * console, since redirected input and output carry bytes instead.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "cli/program.h"
#include "core/domain_collection.h"
#include "core/row_text.h"
#include "core/utf16.h"

// The command line as UTF-16, so that every name reaches the program
// whole, whatever the system's code page.
int wmain(int argc, wchar_t** argv) {
  // DLLs loaded later come from the system only, never from the folder the
  // program was unpacked into.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(core::NarrowName(argv[i]));
  // Pointers are taken only once `arguments` is complete: a growing vector moves its strings, and
  // a short string may keep its bytes inside itself, so earlier pointers would dangle.
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return cli::RunProgram(argc, pointers.data());
}

namespace cli {
namespace {

// Text goes out with the CR LF line ends of Windows.
void WriteText(DWORD which, std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  const HANDLE out = GetStdHandle(which);
  DWORD mode = 0;
  DWORD written = 0;
  // WriteConsoleW works only on a console; a file or pipe gets the UTF-8 bytes.
  if (GetConsoleMode(out, &mode)) {
    const std::wstring wide = core::Widen(lines);
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written,
                  nullptr);
  } else {
    WriteFile(out, lines.data(), static_cast<DWORD>(lines.size()), &written,
              nullptr);
  }
}

}  // namespace

void WriteOut(std::string_view text) { WriteText(STD_OUTPUT_HANDLE, text); }

void WriteError(std::string_view text) { WriteText(STD_ERROR_HANDLE, text); }

const char kOpenOutputNames[] = "\"-\", /dev/stdout und /dev/stderr";

std::optional<core::NativeFile> OpenOutputNamedBy(std::string_view) {
  return std::nullopt;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

bool AsksForHelp(std::string_view argument) { return argument == "/?"; }

std::vector<std::string> ExpandWildcards(
    const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names) {
    if (name.find_first_of("*?") == std::string::npos) {
      files.push_back(name);
      continue;
    }
    // The search yields bare names, so the folder part is put back in front: "C:\lists\*.txt"
    // keeps "C:\lists\", and "C:*.txt" keeps "C:".
    const std::size_t slash = name.find_last_of("\\/:");
    const std::string folder =
        slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::vector<std::string> matches;
    WIN32_FIND_DATAW found;
    const HANDLE search =
        FindFirstFileExW(core::WidenName(name).c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
          matches.push_back(folder + core::NarrowName(found.cFileName));
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    // Sorting makes the result independent of the file system's order, but only within one
    // pattern; the arguments keep their own order.
    std::sort(matches.begin(), matches.end());
    // A pattern without a match stays as a name, so that opening it can fail visibly instead of
    // the argument vanishing.
    if (matches.empty()) matches.push_back(name);
    files.insert(files.end(), matches.begin(), matches.end());
  }
  return files;
}

std::optional<std::string> ReadTypedInput() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode)) return std::nullopt;
  std::wstring typed;
  wchar_t buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadConsoleW(in, buffer, 4096, &got, nullptr) || got == 0) break;
    std::wstring_view piece(buffer, got);
    // Ctrl+Z at the start of a line ends what is typed, as for cmd's own
    // programs.
    const std::size_t end_mark = piece.find(L'\x1A');
    // Without a mark, end_mark is npos and substr() takes the whole piece; with one, the text
    // before it is kept and the rest dropped.
    typed.append(piece.substr(0, end_mark));
    if (end_mark != std::wstring_view::npos) break;
  }
  // Converted in one go at the end, since a surrogate pair may be split between two reads.
  return core::Narrow(typed);
}

bool WriteToConsole(const core::LineSource& lines, core::NativeFile output) {
  DWORD mode = 0;
  if (!GetConsoleMode(output, &mode)) return false;
  constexpr std::size_t kBatch = std::size_t{1} << 16;
  std::string text;
  std::string scratch;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    const std::string_view domain = lines.Line(i, scratch);
    // Read as the window reads its rows, a domain cut inside a character
    // too.
    core::AppendWholeRowText(domain, core::kMaxDomainLength, text);
    text += "\r\n";
    // A batch ends after a whole line, once it holds at least 65,536 bytes, so no character is
    // split between two calls; the last line flushes what is left. A source without lines writes
    // nothing and still gives true, which tells the caller that the output is done.
    if (text.size() >= kBatch || i + 1 == lines.Count()) {
      const std::wstring wide = core::Widen(text);
      DWORD written = 0;
      WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()),
                    &written, nullptr);
      text.clear();
    }
  }
  return true;
}

}  // namespace cli
