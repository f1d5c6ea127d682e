/*
 * Turns the command line into a StartRequest, supplies the texts for help, version and usage,
 * derives the title from the executable's path, and packs file names into one message.
 * HandedOverFiles() undoes HandOverMessage(), so the two must agree on the NUL after each name.
 * The functions share no state, and the texts spell their non-ASCII characters as UTF-8 bytes.
 */
#include "window/start_up.h"

#include <cstddef>
#include <string_view>

namespace window {
namespace {

bool IsOption(std::string_view argument) {
#ifdef _WIN32
  // Only on Windows: elsewhere a leading "/" begins an absolute path. A lone "/" or "-" counts as
  // a file name.
  if (argument.size() > 1 && argument[0] == '/') return true;
#endif
  return argument.size() > 1 && argument[0] == '-';
}

}  // namespace

StartRequest ReadCommandLine(const std::vector<std::string>& arguments) {
  StartRequest request;
  bool options_end = false;
  for (const std::string& argument : arguments) {
    // Once "--" has been read, even "-h" is a file name.
    if (options_end || !IsOption(argument)) {
      request.files.push_back(argument);
    } else if (argument == "--") {
      options_end = true;
    } else if (argument == "-h" || argument == "--help" || argument == "/?") {
      // Returns at once, without the files read so far: the first help, version or unknown option
      // decides, so "a.txt -h -x" shows the help and never reaches "-x".
      return {StartRequest::Action::kShowHelp, {}, {}};
    } else if (argument == "-v" || argument == "--version") {
      return {StartRequest::Action::kShowVersion, {}, {}};
    } else {
      return {StartRequest::Action::kUsageError,
              {},
              "unbekannte Option \xE2\x80\x9E" + argument + "\xE2\x80\x9C"};
    }
  }
  return request;
}

std::string HelpText() {
  // Some literals are split right after a byte escape because a hex escape takes in every hex
  // digit that follows: the "d" of "dt" would become part of "\xA4".
  return "Aufruf: domainsammler [OPTION] [ADRESSDATEI \xE2\x80\xA6]\n"
         "Sammelt die Domains von E-Mail-Adressen in einer sortierten Liste, "
         "in einem\n"
         "Fenster: \"laden\" liest eine Adressdatei, eine Adresse je Zeile; "
         "\"Button2\"\n"
         "sammelt von jeder Zeile mit einem \"@\" den Text hinter dem ersten "
         "\"@\", in\n"
         "Kleinbuchstaben, ohne die Domains im Ausnahmefeld und ohne Doppelte, "
         "und\n"
         "speichert die ganze Liste, eine Domain je Zeile mit CR LF. Die "
         "Domains\n"
         "sammeln sich, bis das Programm endet. ADRESSDATEIEN auf der "
         "Befehlszeile\n"
         "werden beim Start zusammen geladen, wie mit \"laden\"; ist das "
         "Fenster schon\n"
         "offen, l\xC3\xA4"
         "dt es sie. Adressdateien k\xC3\xB6nnen auch auf das "
         "Fenster gezogen oder\n"
         "als Text eingef\xC3\xBCgt werden (Strg+V in der linken Liste).\n"
         "Strg+O l\xC3\xA4"
         "dt, Strg+S sammelt und speichert.\n"
         "\"Adressen erkennen\" (Alt+A) findet jede Adresse einer Zeile, "
         "auch in CSV-\n"
         "Exporten; \"Freemail auslassen\" (Alt+F) l\xC3\xA4sst "
         "Freemail-Domains weg.\n"
         "\n"
         "  -h, --help     zeigt diese Hilfe\n"
         "  -v, --version  zeigt die Version\n"
         "\n"
         "F\xC3\xBCr Skripte und viele Dateien auf einmal: "
         "domainsammler-cli.\n";
}

std::string VersionText() { return "domainsammler " DOMAINSAMMLER_VERSION; }

std::string UsageText() {
  return "Aufruf: domainsammler [OPTION] [ADRESSDATEI \xE2\x80\xA6]\n"
         "Mehr mit: domainsammler --help";
}

std::string ApplicationTitle(std::string_view executable_path) {
  // Without a separator find_last_of() gives npos, and npos + 1 wraps to 0, which keeps the whole
  // path. "C:\Apps\DomainSammler.v2.exe" ends as "Domainsammler".
  std::string_view name =
      executable_path.substr(executable_path.find_last_of("/\\") + 1);
  name = name.substr(0, name.find('.'));
  std::string title(name);
  // Folded by fixed rules, never by the user's language (a Turkish dotless
  // i, say): ASCII, and the Latin-1 capitals of UTF-8.
  std::size_t first_end = 1;
  // Steps over the continuation bytes of the first character, so that a leading "Ä" (C3 84) stays
  // whole and folding starts at byte 2.
  while (first_end < title.size() &&
         (static_cast<unsigned char>(title[first_end]) & 0xC0) == 0x80) {
    ++first_end;
  }
  for (std::size_t i = first_end; i < title.size(); ++i) {
    // Unsigned, since a plain char may be negative from 0x80 on and would miss the range checks
    // below.
    auto& c = reinterpret_cast<unsigned char&>(title[i]);
    if (c >= 'A' && c <= 'Z') {
      c += 'a' - 'A';
    } else if (c >= 0x80 && c <= 0x9E && c != 0x97 && i > first_end &&
               static_cast<unsigned char>(title[i - 1]) == 0xC3) {
      c += 0x20;  // U+00C0..U+00DE but U+00D7 "×"
    }
  }
  return title;
}

std::string HandOverMessage(const std::vector<std::string>& files) {
  std::string message;
  // The NUL ends each name rather than separating them: "a" and "bc" make five bytes, and an empty
  // name survives the round trip.
  for (const std::string& file : files) message.append(file).push_back('\0');
  return message;
}

std::vector<std::string> HandedOverFiles(std::string_view message) {
  std::vector<std::string> files;
  while (!message.empty()) {
    const std::size_t end = message.find('\0');
    // A last name without its NUL is still taken, as substr() with npos runs to the end.
    files.emplace_back(message.substr(0, end));
    message.remove_prefix(end == std::string_view::npos ? message.size()
                                                        : end + 1);
  }
  return files;
}

}  // namespace window
