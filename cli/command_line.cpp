#include "cli/command_line.h"

#include <getopt.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "core/domain_collection.h"

namespace cli {
namespace {

// Starts at 256, above any character code, so that these values cannot collide with the short
// option letters returned through the same int.
enum LongOnly {
  kHelpOption = 256,
  kVersionOption,
  kByCountOption,
  kCsvOption,
  kNoFreeMailOption,
  kFreeMailListOption,
  kPunycodeOption,
};

// Long options with a short twin return that letter and so share its case in the parser. The row
// of nulls ends the table for getopt_long, and loops over the whole array must skip it.
constexpr option kOptions[] = {
    {"addresses", no_argument, nullptr, 'a'},
    {"count", no_argument, nullptr, 'c'},
    {"group", no_argument, nullptr, 'g'},
    {"by-count", no_argument, nullptr, kByCountOption},
    {"csv", no_argument, nullptr, kCsvOption},
    {"no-freemail", no_argument, nullptr, kNoFreeMailOption},
    {"freemail-list", no_argument, nullptr, kFreeMailListOption},
    {"punycode", no_argument, nullptr, kPunycodeOption},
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
  // Only long options are analysed further; a short one, even inside a group such as "-cz", falls
  // through to the last message.
  if (given.substr(0, 2) == "--") {
    // Cuts off "--" and any "=value": in "--csv=1" the "=" is at 5, so 3 characters remain, "csv".
    // Without "=", npos - 2 is still far beyond the end, and substr stops at the end of the text.
    const std::string_view name = given.substr(2, given.find('=') - 2);
    std::vector<const option*> matches;
    for (const option& known : kOptions) {
      // The null test must come first, since a string_view cannot be built from the null name of
      // the end row. The comparison is by prefix because getopt_long accepts abbreviated names
      // too.
      if (known.name != nullptr &&
          std::string_view(known.name).substr(0, name.size()) == name) {
        matches.push_back(&known);
      }
    }
    // A single match means that the name itself was understood, so for an option without argument
    // the fault is the attached value: "--csv=1" is reported as "--csv" taking none.
    if (matches.size() == 1 && matches[0]->has_arg == no_argument) {
      return "Option „--" + std::string(matches[0]->name) +
             "“ nimmt keinen Wert";
    }
    // An abbreviation that fits several names lists them in table order: "--c" gives "--count,
    // --csv".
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
         "  domainsammler-cli -- " +
         Quoted(given);
}

}  // namespace

// Gets external linkage from the extern declaration in the header; a const array at namespace
// scope would otherwise be local to its source.
const char kUsage[] = "Aufruf: domainsammler-cli [OPTION]... ADRESSDATEI...\n";

std::string HelpText() {
  const std::string defaults(core::kDefaultExceptions);
  const auto free_mail = core::FreeMailDomains();
  return std::string(kUsage) +
         "Sammelt die Domains der E-Mail-Adressen in den ADRESSDATEIen, "
         "sortiert und\n"
         "ohne Doppelte, eine Domain je Zeile mit CR LF. Ohne -a gilt die "
         "Regel des\n"
         "Fensters: von jeder Zeile mit einem \"@\" der Text hinter dem "
         "ersten \"@\"\n"
         "(höchstens " +
         std::to_string(core::kMaxDomainLength) +
         " Bytes), in Kleinbuchstaben; eine Domain, die im\n"
         "Ausnahmetext vorkommt, bleibt weg.\n"
         "\n"
         "  -a, --addresses        findet jede Adresse in der Zeile, wo sie "
         "auch steht\n"
         "                         (CSV-Exporte, \"Name <adresse>\", "
         "mailto:);\n"
         "                         Umlaute in UTF-8 und Windows-1252, "
         "Ausgabe in UTF-8;\n"
         "                         liest auch UTF-16 (Editor: \"Unicode\"). "
         "Jede\n"
         "                         Domain in einer Form, wie sie auch "
         "geschrieben ist:\n"
         "                         MÜLLER.de, xn--mller-kva.de und ein "
         "zerlegtes ü\n"
         "                         ergeben müller.de. Der Ausnahmetext nennt "
         "dann Domains,\n"
         "                         getrennt durch Leerzeichen, Kommas, "
         "Semikolons oder\n"
         "                         Zeilen; jede schließt sich und ihre "
         "Subdomains aus\n"
         "  -c, --count            schreibt vor jede Domain, wie viele "
         "Adressen sie\n"
         "                         ergaben, und einen Tabulator; mit -a "
         "zählt jede\n"
         "                         verschiedene Adresse einer Zeile einmal, "
         "ohne -a\n"
         "                         jede Zeile\n"
         "  -g, --group            fasst Subdomains unter ihrer Domain "
         "zusammen, wie die\n"
         "                         Public Suffix List sie abgrenzt: "
         "vertrieb.firma.de und\n"
         "                         mail.firma.de zählen als firma.de, "
         "kunde.firma.co.uk\n"
         "                         als firma.co.uk; Ausnahmen gelten für die "
         "Domain, wie\n"
         "                         sie gefunden wurde\n"
         "      --by-count         sortiert nach dieser Anzahl, die "
         "häufigste zuerst\n"
         "      --csv              schreibt eine CSV-Datei für Excel: "
         "Kopfzeile \"Domain\",\n"
         "                         mit -c auch \"Anzahl\"; Semikolons, "
         "UTF-8\n"
         "      --no-freemail      lässt die " +
         std::to_string(free_mail.size()) +
         " Freemail- und Provider-Domains weg\n"
         "                         (gmx.de, web.de, t-online.de, gmail.com "
         "…) und\n"
         "                         ihre Subdomains\n"
         "      --freemail-list    zeigt diese Domains\n"
         "      --punycode         schreibt Domains mit Umlauten in ihrer "
         "ASCII-Form\n"
         "                         (xn--mller-kva.de), für Mailfilter und "
         "Firewalls\n"
         "  -x, --exceptions TEXT  der Ausnahmetext; Vorgabe: \"" +
         defaults +
         "\",\n"
         "                         -x " +
         Quoted("") +
         " schließt nichts aus; Umlaute gelten in UTF-8\n"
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
         "  ADRESSDATEI \"-\" liest die Standardeingabe. Eine Tabelle (.xlsx, "
         ".ods) gilt\n"
         "  als ihre Zeilen, die Zellen durch Tabulatoren getrennt, jedes "
         "Blatt in\n"
         "  seiner Reihenfolge; eine mit gzip gepackte Datei als ihr Inhalt. "
         "Mit -a\n"
         "  gilt jeder Datensatz als eine Zeile: vCards (.vcf), LDIF-Exporte, "
         "Postfächer\n"
         "  und Mails (.mbox, .eml; nur die Adresskopfzeilen) und JSON.\n"
         "\n"
         "Beispiele:\n"
         "  domainsammler-cli adressen.txt\n"
         "  domainsammler-cli -x " +
         Quoted("firma.de gmx.de") +
         " -o domains.txt kunden.txt lieferanten.txt\n"
         "  domainsammler-cli -a --no-freemail -g -c --by-count "
         "outlook-export.csv\n"
         "  domainsammler-cli -a -c --csv -o domains.csv kontakte.csv\n"
         "  domainsammler-cli -a -c kunden.xlsx\n"
         "  domainsammler-cli -x " +
         Quoted("") +
         " - < adressen.txt\n"
         "\n"
         "Rückgabewert: 0 bei Erfolg, 1 bei einem Fehler, 2 bei falschem "
         "Aufruf.\n";
}

// Uses getopt's global state and therefore must not run on two threads at once; optind is reset,
// so a later call starts afresh. When an option or the file name list is given twice, values such
// as -x, -X and -o keep the last one, while address files add up.
std::optional<Request> ParseCommandLine(int argc, char** argv) {
  Request request;
  // Set before parsing, so it stands unless -x replaces it. With -X it stays in place too, and
  // readers of the Request have to look at exceptions_file first.
  request.exceptions = std::string(core::kDefaultExceptions);
  // Looks at every argument before getopt sees one, so this help request wins over errors
  // elsewhere on the line, and counts even as an option's value or behind "--".
  for (int i = 1; i < argc; ++i) {
    if (AsksForHelp(argv[i])) {
      request.kind = Request::Kind::kHelp;
      return request;
    }
  }
  // Needed because the text alone cannot tell whether -x was given: it may repeat the default or
  // be empty.
  bool exceptions_given = false;
  bool count = false;
  bool csv = false;
  // In order ("-"), so that the argument being parsed is always
  // argv[optind] as it was before the call; missing values as ':'; and no
  // English messages of getopt's own.
  optind = 1;
  opterr = 0;
  for (;;) {
    // Kept because getopt_long moves optind on, past a separate value as well; the error messages
    // need the word that was being parsed.
    const int parsed = optind;
    const int option =
        getopt_long(argc, argv, "-:acgx:X:o:", kOptions, nullptr);
    // Reached at the end of the arguments or at "--"; in the latter case optind points to the
    // first word behind it.
    if (option == -1) break;
    switch (option) {
      // The leading "-" in the option string makes getopt return 1 for each word that is no
      // option, including a lone "-".
      case 1:
        request.address_files.emplace_back(optarg);
        break;
      case 'a':
        request.collect.addresses = true;
        break;
      case 'c':
        count = true;
        break;
      case 'g':
        request.collect.group = true;
        break;
      case kByCountOption:
        // Changes the order alone; the counts are written only if -c is given as well.
        request.order = core::DomainOrder::kByCount;
        break;
      case kCsvOption:
        csv = true;
        break;
      case kPunycodeOption:
        request.punycode = true;
        break;
      case kNoFreeMailOption:
        request.collect.without_free_mail = true;
        break;
      case 'x':
        request.exceptions = optarg;
        exceptions_given = true;
        break;
      case 'X':
        request.exceptions_file = optarg;
        break;
      case 'o':
        // An empty value is refused here, whereas -x accepts one, meaning that nothing is
        // excluded.
        if (*optarg == '\0') {
          ReportUsageError("Option „-o“ braucht einen Dateinamen");
          return std::nullopt;
        }
        request.output = optarg;
        break;
      case kHelpOption:
        request.kind = Request::Kind::kHelp;
        // Returns at once, so later arguments go unchecked and no address file is required:
        // "--help --bogus" shows the help, "--bogus --help" is a usage error. The version and the
        // free-mail list behave alike.
        return request;
      case kVersionOption:
        request.kind = Request::Kind::kVersion;
        return request;
      case kFreeMailListOption:
        request.kind = Request::Kind::kFreeMailList;
        return request;
      // The ":" after the "-" in the option string makes a missing value arrive as this code,
      // apart from unknown options, which arrive as "?" in the default case.
      case ':':
        ReportUsageError("Option „" + std::string(argv[parsed]) +
                         "“ braucht einen Wert");
        return std::nullopt;
      default:
        ReportUsageError(MisusedOption(argv[parsed]));
        return std::nullopt;
    }
  }
  if (exceptions_given && request.exceptions_file) {
    ReportUsageError("-x und -X schließen einander aus");
    return std::nullopt;
  }
  // Chosen after the loop, so "-c --csv" and "--csv -c" both give kCsvCounted.
  request.format =
      csv ? (count ? core::DomainFormat::kCsvCounted : core::DomainFormat::kCsv)
          : (count ? core::DomainFormat::kCounted
                   : core::DomainFormat::kDomains);
  // Adds the names behind "--", which may begin with "-"; without "--" optind equals argc and the
  // range is empty.
  request.address_files.insert(request.address_files.end(), argv + optind,
                               argv + argc);
  // Runs once both groups of names are together, so that wildcards behind "--" are expanded too.
  request.address_files = ExpandWildcards(request.address_files);
  if (request.address_files.empty()) {
    ReportUsageError("keine Adressdatei angegeben");
    return std::nullopt;
  }
  return request;
}

}  // namespace cli
