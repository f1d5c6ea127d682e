#include <windows.h>

#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/program.h"
#include "core/text_encoding.h"
#include "core/utf16.h"

// The command line as UTF-16, so that every name reaches the program
// whole, whatever the system's code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(core::Narrow(argv[i]));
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

bool WriteToConsole(const core::StringList& domains, core::NativeFile output) {
  DWORD mode = 0;
  if (!GetConsoleMode(output, &mode)) return false;
  constexpr std::size_t kBatch = std::size_t{1} << 16;
  std::string text;
  for (std::size_t i = 0; i < domains.Count(); ++i) {
    const std::string_view domain = domains[i];
    text += core::IsUtf8(domain) ? std::string(domain)
                                 : core::Windows1252ToUtf8(domain);
    text += "\r\n";
    if (text.size() >= kBatch || i + 1 == domains.Count()) {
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
