// Start-up: the answers to --help and --version, then the application
// object, the main window and the event loop.

#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/main_window.h"

namespace {

constexpr char kHelp[] =
    "Aufruf: domainsammler [OPTION] [ADRESSDATEI]\n"
    "Sammelt die Domains von E-Mail-Adressen in einer sortierten Liste, in "
    "einem\n"
    "Fenster: \"laden\" liest eine Adressdatei, eine Adresse je Zeile; "
    "\"Button2\"\n"
    "sammelt von jeder Zeile mit einem \"@\" den Text hinter dem ersten "
    "\"@\", in\n"
    "Kleinbuchstaben, ohne die Domains im Ausnahmefeld und ohne Doppelte, und\n"
    "speichert die ganze Liste, eine Domain je Zeile mit CR LF. Die Domains\n"
    "sammeln sich, bis das Programm endet. Eine ADRESSDATEI auf der "
    "Befehlszeile\n"
    "wird beim Start geladen, wie mit \"laden\"; eine Adressdatei kann auch "
    "auf das\n"
    "Fenster gezogen oder als Text eingefügt werden (Strg+V in der linken "
    "Liste).\n"
    "Strg+O lädt, Strg+S sammelt und speichert.\n"
    "\n"
    "  -h, --help     zeigt diese Hilfe\n"
    "  -v, --version  zeigt die Version\n"
    "\n"
    "Für Skripte und viele Dateien auf einmal: domainsammler-cli.\n";

// Answers --help and --version before any window opens, so that they work
// without a display; nullopt when the window is wanted. Other options are
// left to Qt.
std::optional<int> AnswerInformationOptions(int argc, char** argv) {
  QCommandLineParser parser;
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("zeigt diese Hilfe"));
  const QCommandLineOption version(
      {QStringLiteral("v"), QStringLiteral("version")},
      QStringLiteral("zeigt die Version"));
  parser.addOptions({help, version});
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  static_cast<void>(parser.parse(arguments));  // unknown ones are Qt's
  if (parser.isSet(help)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::puts("domainsammler " DOMAINSAMMLER_VERSION);
    return 0;
  }
  return std::nullopt;
}

constexpr int kUsageError = 2;

int ReportUsageError(const std::string& problem) {
  std::fprintf(stderr,
               "domainsammler: %s\n"
               "Aufruf: domainsammler [OPTION] [ADRESSDATEI]\n"
               "Mehr mit: domainsammler --help\n",
               problem.c_str());
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered =
          AnswerInformationOptions(argc, argv)) {
    return *answered;
  }
  // Qt takes its own options out of argv; the rest are bytes as given.
  Application application(argc, argv);
  std::vector<std::string> files;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end && argument.size() > 1 && argument[0] == '-') {
      return ReportUsageError("unbekannte Option „" + argument + "“");
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() > 1) {
    return ReportUsageError("mehr als eine Adressdatei; das Fenster lädt eine");
  }
  MainWindow window;
  window.show();
  if (!files.empty()) window.LoadSoon(files.front());
  return Application::exec();
}
