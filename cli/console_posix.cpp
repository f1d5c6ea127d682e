/*
 * Gives the shared program its POSIX side. Output goes to stdio byte for byte, while the hooks for
 * typed input, console output, wildcards and a help switch decline, so the caller falls back to
 * its descriptor path. Only a path that names an open descriptor takes real work.
 */
#include <fcntl.h>

#include <charconv>
#include <cstdio>

#include "cli/console.h"
#include "cli/program.h"

int main(int argc, char** argv) { return cli::RunProgram(argc, argv); }

namespace cli {

void WriteOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

const char kOpenOutputNames[] = "\"-\", /dev/stdout, /dev/stderr und /dev/fd/N";

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

bool AsksForHelp(std::string_view) { return false; }

std::vector<std::string> ExpandWildcards(
    const std::vector<std::string>& names) {
  return names;
}

std::optional<std::string> ReadTypedInput() {
  return std::nullopt;  // a terminal hands over UTF-8 as typed
}

bool WriteToConsole(const core::LineSource&, core::NativeFile) {
  return false;  // a terminal shows UTF-8 as it comes
}

std::optional<core::NativeFile> OpenOutputNamedBy(std::string_view path) {
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = path.substr(prefix.size());
    int fd = -1;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    // The number must fill the rest of the path and name an open descriptor: "/dev/fd/3" gives 3
    // itself, not a duplicate, while "/dev/fd/3x" or a closed 3 ends in nullopt and is taken for a
    // file name.
    if (error == std::errc() && end == digits.data() + digits.size() &&
        fcntl(fd, F_GETFD) != -1) {
      return fd;
    }
  }
  return std::nullopt;
}

}  // namespace cli
