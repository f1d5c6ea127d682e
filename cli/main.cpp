// domainsammler-cli: the window's job for scripts and many files at once.

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/line_files.h"
#include "core/string_list.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// The open descriptor that an output path stands for ("-", /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N), so that it is written as it
// stands, appended to where it appends, rather than replaced as a file.
std::optional<int> OpenDescriptorNamedBy(std::string_view path) {
  if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = path.substr(prefix.size());
    int fd = -1;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (error == std::errc() && end == digits.data() + digits.size() &&
        fcntl(fd, F_GETFD) != -1) {
      return fd;
    }
  }
  return std::nullopt;
}

// Each file is streamed, so memory grows with the domains, not the files.
void Collect(const cli::Request& request) {
  core::StringList domains(core::StringList::Order::kSorted);
  const std::string exceptions = core::ExceptionsForBothEncodings(
      request.exceptions_file ? core::ReadWholeFile(*request.exceptions_file)
                              : request.exceptions);
  for (const std::string& file : request.address_files) {
    if (file == "-") {
      core::CollectDomainsFromDescriptor(STDIN_FILENO, file, exceptions,
                                         domains);
    } else {
      core::CollectDomainsFromFile(file, exceptions, domains);
    }
  }
  const std::optional<int> descriptor =
      request.output ? OpenDescriptorNamedBy(*request.output) : STDOUT_FILENO;
  if (descriptor) {
    core::WriteLines(domains, *descriptor);
  } else {
    core::SaveLinesToFile(domains, *request.output);
  }
}

}  // namespace

int main(int argc, char** argv) {
  core::CleanUpSavesOnSignals();
  const std::optional<cli::Request> request = cli::ParseCommandLine(argc, argv);
  if (!request) {
    std::fputs(cli::kUsage, stderr);
    std::fputs("Mehr mit: domainsammler-cli --help\n", stderr);
    return kUsageError;
  }
  switch (request->kind) {
    case cli::Request::Kind::kHelp:
      std::fputs(cli::HelpText().c_str(), stdout);
      return 0;
    case cli::Request::Kind::kVersion:
      std::puts("domainsammler-cli " DOMAINSAMMLER_VERSION);
      return 0;
    case cli::Request::Kind::kCollect:
      break;
  }
  try {
    Collect(*request);
  } catch (const core::Failure& failure) {
    std::fprintf(stderr, "domainsammler-cli: %s\n",
                 failure.ForDisplay().c_str());
    return kFailed;
  }
  return 0;
}
