// domainsammler-cli: the window's job for scripts and many files at once.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/line_files.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

void Collect(const cli::Request& request) {
  core::StringList addresses;
  core::StringList domains(core::StringList::Order::kSorted);
  for (const std::string& file : request.address_files) {
    if (file == "-") {
      core::LoadLinesFromDescriptor(addresses, STDIN_FILENO, file);
    } else {
      core::LoadLinesFromFile(addresses, file);
    }
    core::CollectDomains(addresses, request.exceptions, domains);
  }
  if (request.output) {
    core::SaveLinesToFile(domains, *request.output);
  } else {
    core::WriteLines(domains, STDOUT_FILENO);
  }
}

}  // namespace

int main(int argc, char** argv) {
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
