// domainsammler-cli: the window's job for scripts and many files at once.

#include "cli/program.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/console.h"
#include "core/domain_collection.h"
#include "core/domain_output.h"
#include "core/failure.h"
#include "core/line_files.h"
#include "core/native_file.h"
#include "core/string_list.h"

namespace cli {
namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;
// What a shell reports for a filter that SIGPIPE ended.
constexpr int kReaderGone = 128 + 13;

// The open output that an output path stands for, so that it is written as
// it stands, appended to where it appends, rather than replaced as a file.
std::optional<core::NativeFile> OutputNamedBy(std::string_view path) {
  if (path == "-" || path == "/dev/stdout") return core::StandardOutput();
  if (path == "/dev/stderr") return core::StandardError();
  return OpenOutputNamedBy(path);
}

// How messages name `file`.
std::string NameOf(const std::string& file) {
  return file == "-" ? "die Standardeingabe" : file;
}

// Tells on standard error what reading `file` found: damage read around,
// UTF-16 and a NUL byte that the rule of lines stopped at, and a text
// without any "@".
void Report(const std::string& file, const core::TextNotes& notes,
            bool addresses) {
  for (const std::string& problem : notes.problems) {
    WriteError("domainsammler-cli: " + problem + ".\n");
  }
  if (!addresses && notes.utf16) {
    WriteError("domainsammler-cli: " + NameOf(file) +
               " sieht nach UTF-16 aus (Editor: \"Unicode\"); -a liest "
               "solche Dateien.\n");
  } else if (!addresses && notes.nul_line) {
    WriteError("domainsammler-cli: " + NameOf(file) + " enthält in Zeile " +
               std::to_string(*notes.nul_line) +
               " ein NUL-Zeichen; der Rest der Datei wurde nicht gelesen. "
               "-a liest weiter.\n");
  } else if (notes.without_at) {
    WriteError("domainsammler-cli: In " + NameOf(file) +
               " steht keine Zeile mit \u201E@\u201C" +
               (notes.binary ? "; sie enthält NUL-Zeichen, ist also wohl "
                               "keine Textdatei, sondern etwa ein Programm, "
                               "ein Bild oder ein anderes Archiv"
                             : "") +
               ".\n");
  }
}

// Each file is streamed, so memory grows with the domains, not the files.
void CollectFile(const Request& request, const std::string& file,
                 const std::string& exceptions, core::StringList& domains) {
  core::TextNotes notes;
  if (file != "-") {
    notes = core::CollectDomainsFromFile(file, exceptions, domains,
                                         request.collect);
  } else if (const std::optional<std::string> typed = ReadTypedInput()) {
    core::StringList lines;
    core::LoadLinesFromText(lines, *typed);
    core::CollectDomains(lines, exceptions, domains, request.collect);
  } else {
    notes = core::CollectDomainsFromDescriptor(
        core::StandardInput(), file, exceptions, domains, request.collect);
  }
  Report(file, notes, request.collect.addresses);
}

// The exceptions text as the run reads it; nullopt after naming, on
// standard error, the names of an address-mode text that give no domain
// when they were typed with -x: a typing error there is a wrong call.
std::optional<std::string> ExceptionsOf(const Request& request) {
  const std::string text = request.exceptions_file
                               ? core::ReadTextFile(*request.exceptions_file)
                               : request.exceptions;
  if (request.collect.addresses) {
    const std::vector<std::string> ignored = core::IgnoredExceptions(text);
    for (const std::string& name : ignored) {
      WriteError(
          "domainsammler-cli: die Ausnahme „" + name + "“ nennt keine Domain" +
          (request.exceptions_file ? " und bleibt unbeachtet" : "") + ".\n");
    }
    if (!ignored.empty() && !request.exceptions_file) return std::nullopt;
  }
  return core::ExceptionsForBothEncodings(text, request.collect);
}

void Collect(const Request& request, const std::string& exceptions) {
  const bool counted = request.format == core::DomainFormat::kCounted ||
                       request.format == core::DomainFormat::kCsvCounted ||
                       request.order == core::DomainOrder::kByCount;
  core::StringList domains(core::StringList::Order::kSorted,
                           core::StringList::kMaxEntries,
                           counted ? core::StringList::Counting::kTimesMet
                                   : core::StringList::Counting::kNone);
  for (const std::string& file : request.address_files) {
    CollectFile(request, file, exceptions, domains);
  }
  if (request.punycode) domains = core::AsciiForms(domains);
  const core::DomainLines lines(domains, request.format, request.order);
  // The list as it is goes out by the list's own, faster way.
  const bool as_listed = request.format == core::DomainFormat::kDomains &&
                         request.order == core::DomainOrder::kByDomain;
  const std::optional<core::NativeFile> output =
      request.output ? OutputNamedBy(*request.output) : core::StandardOutput();
  if (output && WriteToConsole(lines, *output)) return;
  if (output && as_listed) {
    core::WriteLines(domains, *output);
  } else if (output) {
    core::WriteLines(lines, *output);
  } else if (as_listed) {
    core::SaveLinesToFile(domains, *request.output);
  } else {
    core::SaveLinesToFile(lines, *request.output);
  }
}

}  // namespace

int RunProgram(int argc, char** argv) {
  core::CleanUpSavesOnSignals();
  const std::optional<Request> request = ParseCommandLine(argc, argv);
  if (!request) {
    WriteError(kUsage);
    WriteError("Mehr mit: domainsammler-cli --help\n");
    return kUsageError;
  }
  switch (request->kind) {
    case Request::Kind::kHelp:
      WriteOut(HelpText());
      return 0;
    case Request::Kind::kVersion:
      WriteOut("domainsammler-cli " DOMAINSAMMLER_VERSION
               "\nTop-Level-Domains der Public Suffix List vom " +
               std::string(core::PublicSuffixListDate()) + "\n");
      return 0;
    case Request::Kind::kFreeMailList: {
      std::string list;
      for (const std::string_view domain : core::FreeMailDomains()) {
        list += std::string(domain) + "\n";
      }
      WriteOut(list);
      return 0;
    }
    case Request::Kind::kCollect:
      break;
  }
  try {
    const std::optional<std::string> exceptions = ExceptionsOf(*request);
    if (!exceptions) return kUsageError;
    Collect(*request, *exceptions);
  } catch (const core::ReaderGone&) {
    return kReaderGone;  // as a filter ends whose reader has left
  } catch (const core::Failure& failure) {
    WriteError("domainsammler-cli: " + failure.ForDisplay() + "\n");
    return kFailed;
  }
  return 0;
}

}  // namespace cli
