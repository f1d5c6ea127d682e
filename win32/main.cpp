// Start-up of the Windows window: the command line, a hand-over to the
// window open already, or the main window and the message loop.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "core/line_files.h"
#include "core/utf16.h"
#include "win32/application_title.h"
#include "win32/main_window.h"
#include "win32/single_instance.h"
#include "window/start_up.h"

namespace {

constexpr int kUsageError = 2;

// The arguments after the program's name, in UTF-8.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> utf8;
  for (int i = 1; i < count; ++i)
    utf8.push_back(core::NarrowName(arguments[i]));
  LocalFree(arguments);
  return utf8;
}

int ShowBox(const std::string& text, UINT icon, int exit_code) {
  MessageBoxW(nullptr, core::Widen(text).c_str(),
              win32::ApplicationTitle().c_str(), MB_OK | icon);
  return exit_code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  // DLLs that the dialogs and COM load later come from the system only,
  // never from the folder the program was unpacked into (say, Downloads).
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  using Action = window::StartRequest::Action;
  const window::StartRequest request = window::ReadCommandLine(Arguments());
  switch (request.action) {
    case Action::kShowHelp:
      return ShowBox(window::HelpText(), MB_ICONINFORMATION, 0);
    case Action::kShowVersion:
      return ShowBox(window::VersionText(), MB_ICONINFORMATION, 0);
    case Action::kUsageError:
      return ShowBox(request.problem + "\n\n" + window::UsageText(),
                     MB_ICONERROR, kUsageError);
    case Action::kOpenWindow:
      break;
  }
  std::vector<std::string> files;
  for (const std::string& file : request.files) {
    files.push_back(win32::Absolute(file));
  }
  const win32::SingleInstance instance;
  if (instance.another_runs() && win32::HandToOpenWindow(files)) return 0;

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                    ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  core::CleanUpSavesOnSignals();

  win32::MainWindow window;
  ShowWindow(window.hwnd(), show);
  if (!files.empty()) window.HandOverSoon(files);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  CoUninitialize();
  return static_cast<int>(message.wParam);
}
