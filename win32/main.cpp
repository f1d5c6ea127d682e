// Start-up of the Windows window: the command line, the main window and
// the message loop.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "core/line_files.h"
#include "core/utf16.h"
#include "win32/main_window.h"
#include "win32/system_dialogs.h"

namespace {

constexpr int kUsageError = 2;

// The arguments after the program's name, in UTF-8.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> utf8;
  for (int i = 1; i < count; ++i) utf8.push_back(core::Narrow(arguments[i]));
  LocalFree(arguments);
  return utf8;
}

constexpr wchar_t kHelp[] =
    L"Aufruf: domainsammler [ADRESSDATEI]\n\n"
    L"Sammelt die Domains von E-Mail-Adressen in einer sortierten Liste: "
    L"\"laden\" liest eine Adressdatei, eine Adresse je Zeile; \"Button2\" "
    L"sammelt von jeder Zeile mit einem \"@\" den Text hinter dem ersten "
    L"\"@\", in Kleinbuchstaben, ohne die Domains im Ausnahmefeld und ohne "
    L"Doppelte, und speichert die ganze Liste, eine Domain je Zeile. Eine "
    L"ADRESSDATEI auf der Befehlszeile wird beim Start geladen.\n\n"
    L"Strg+O lädt, Strg+S sammelt und speichert.\n\n"
    L"Für Skripte und viele Dateien auf einmal: domainsammler-cli.exe.";

int ShowInformation(const wchar_t* text) {
  MessageBoxW(nullptr, text, win32::ApplicationTitle().c_str(),
              MB_OK | MB_ICONINFORMATION);
  return 0;
}

int ReportUsageError(const std::wstring& problem) {
  const std::wstring text =
      problem + L"\n\nAufruf: domainsammler [ADRESSDATEI]";
  MessageBoxW(nullptr, text.c_str(), win32::ApplicationTitle().c_str(),
              MB_OK | MB_ICONERROR);
  return kUsageError;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  std::vector<std::string> files;
  bool options_end = false;
  for (const std::string& argument : Arguments()) {
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end &&
               (argument == "--help" || argument == "-h" || argument == "/?")) {
      return ShowInformation(kHelp);
    } else if (!options_end && (argument == "--version" || argument == "-v")) {
      return ShowInformation(L"domainsammler " DOMAINSAMMLER_WIDE_VERSION);
    } else if (!options_end && argument.size() > 1 &&
               (argument[0] == '-' || argument[0] == '/')) {
      return ReportUsageError(L"unbekannte Option „" + core::Widen(argument) +
                              L"“");
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() > 1) {
    return ReportUsageError(L"mehr als eine Adressdatei angegeben");
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                    ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  core::CleanUpSavesOnSignals();

  win32::MainWindow window;
  ShowWindow(window.hwnd(), show);
  if (!files.empty()) window.LoadSoon(files.front());
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  CoUninitialize();
  return static_cast<int>(message.wParam);
}
