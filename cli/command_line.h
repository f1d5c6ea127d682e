#ifndef DOMAINSAMMLER_CLI_COMMAND_LINE_H_
#define DOMAINSAMMLER_CLI_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "core/collect_options.h"
#include "core/domain_output.h"

namespace cli {

// What the user asked for on the command line.
struct Request {
  enum class Kind { kCollect, kHelp, kVersion, kFreeMailList };
  Kind kind = Kind::kCollect;
  std::string exceptions;
  // Read from this file instead of `exceptions` when present.
  std::optional<std::string> exceptions_file;
  std::optional<std::string> output;       // standard output when absent
  std::vector<std::string> address_files;  // "-" is standard input
  core::CollectOptions collect;
  core::DomainFormat format = core::DomainFormat::kDomains;
  core::DomainOrder order = core::DomainOrder::kByDomain;
  bool punycode = false;  // domains in their ASCII ("xn--") form
};

// Parses argv; nullopt on a usage error, after naming it in German on
// stderr.
std::optional<Request> ParseCommandLine(int argc, char** argv);

// The short usage line.
extern const char kUsage[];

// The full German help with examples, after the usage line.
std::string HelpText();

}  // namespace cli

#endif  // DOMAINSAMMLER_CLI_COMMAND_LINE_H_
