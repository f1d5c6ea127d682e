#include "cli/command_line.h"

#include <getopt.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "core/domain_collection.h"

namespace cli {
namespace {

enum LongOnly { kHelpOption = 256, kVersionOption };

constexpr option kOptions[] = {
    {"exceptions", required_argument, nullptr, 'x'},
    {"exceptions-file", required_argument, nullptr, 'X'},
    {"output", required_argument, nullptr, 'o'},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};

void ReportUsageError(const std::string& problem) {
  WriteError("domainsammler-cli: " + problem + "\n");
}

// What is wrong with the option argument `given`, named in full, since a
// single byte of it may be half a character.
std::string MisusedOption(std::string_view given) {
  if (given.substr(0, 2) == "--") {
    const std::string_view name = given.substr(2, given.find('=') - 2);
    std::vector<const option*> matches;
    for (const option& known : kOptions) {
      if (known.name != nullptr &&
          std::string_view(known.name).substr(0, name.size()) == name) {
        matches.push_back(&known);
      }
    }
    if (matches.size() == 1 && matches[0]->has_arg == no_argument) {
      return "Option „--" + std::string(matches[0]->name) +
             "“ nimmt keinen Wert";
    }
    if (matches.size() > 1) {
      std::string candidates;
      for (const option* match : matches) {
        candidates +=
            std::string(candidates.empty() ? "" : ", ") + "--" + match->name;
      }
      return "mehrdeutige Option „" + std::string(given) + "“ (" + candidates +
             ")";
    }
  }
  return "unbekannte Option „" + std::string(given) +
         "“\nDateinamen, die mit „-“ beginnen, kommen hinter „--“, etwa:\n"
         "  domainsammler-cli -- '" +
         std::string(given) + "'";
}

}  // namespace

const char kUsage[] =
    "Aufruf: domainsammler-cli [-x TEXT | -X DATEI] [-o DATEI] "
    "ADRESSDATEI...\n";

std::string HelpText() {
  const std::string defaults(core::kDefaultExceptions);
  return std::string(kUsage) +
         "Sammelt die Domains der E-Mail-Adressen in den ADRESSDATEIen: von "
         "jeder\n"
         "Zeile mit einem \"@\" den Text hinter dem ersten \"@\" (höchstens " +
         std::to_string(core::kMaxDomainLength) +
         " Bytes),\n"
         "in Kleinbuchstaben, sortiert und ohne Doppelte, eine Domain je Zeile "
         "mit\n"
         "CR LF. Eine Domain, die im Ausnahmetext vorkommt, bleibt weg.\n"
         "\n"
         "  -x, --exceptions TEXT  der Ausnahmetext; Vorgabe: \"" +
         defaults +
         "\",\n"
         "                         -x '' schließt nichts aus; Umlaute gelten "
         "in "
         "UTF-8\n"
         "                         und in Windows-1252\n"
         "  -X, --exceptions-file DATEI\n"
         "                         der Ausnahmetext ist der Inhalt von DATEI, "
         "etwa eine\n"
         "                         Domain je Zeile; für lange Listen\n"
         "  -o, --output DATEI     schreibt in DATEI statt auf die "
         "Standardausgabe;\n"
         "                         bei einem Fehler bleibt DATEI, wie sie "
         "war;\n"
         "                         " +
         std::string(kOpenOutputNames) +
         "\n"
         "                         schreiben in die offene Ausgabe, wie sie "
         "steht\n"
         "                         (\">>\" hängt an)\n"
         "      --help             zeigt diese Hilfe\n"
         "      --version          zeigt die Version\n"
         "  ADRESSDATEI \"-\" liest die Standardeingabe.\n"
         "\n"
         "Beispiele:\n"
         "  domainsammler-cli adressen.txt\n"
         "  domainsammler-cli -x 'firma.de gmx.de' -o domains.txt kunden.txt "
         "lieferanten.txt\n"
         "  grep -h @ *.csv | domainsammler-cli -x '' -\n"
         "\n"
         "Rückgabewert: 0 bei Erfolg, 1 bei einem Fehler, 2 bei falschem "
         "Aufruf.\n";
}

std::optional<Request> ParseCommandLine(int argc, char** argv) {
  Request request;
  request.exceptions = std::string(core::kDefaultExceptions);
  // In order ("-"), so that the argument being parsed is always
  // argv[optind] as it was before the call; missing values as ':'; and no
  // English messages of getopt's own.
  optind = 1;
  opterr = 0;
  for (;;) {
    const int parsed = optind;
    const int option = getopt_long(argc, argv, "-:x:X:o:", kOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 1:
        request.address_files.emplace_back(optarg);
        break;
      case 'x':
        request.exceptions = optarg;
        request.exceptions_file.reset();
        break;
      case 'X':
        request.exceptions_file = optarg;
        break;
      case 'o':
        request.output = optarg;
        break;
      case kHelpOption:
        request.kind = Request::Kind::kHelp;
        return request;
      case kVersionOption:
        request.kind = Request::Kind::kVersion;
        return request;
      case ':':
        ReportUsageError("Option „" + std::string(argv[parsed]) +
                         "“ braucht einen Wert");
        return std::nullopt;
      default:
        ReportUsageError(MisusedOption(argv[parsed]));
        return std::nullopt;
    }
  }
  request.address_files.insert(request.address_files.end(), argv + optind,
                               argv + argc);
  if (request.address_files.empty()) {
    ReportUsageError("keine Adressdatei angegeben");
    return std::nullopt;
  }
  return request;
}

}  // namespace cli
