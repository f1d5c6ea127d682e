// Start-up: the answers to --help and --version, a hand-over to the window
// open already, or the application object, the main window and the event
// loop.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/single_instance.h"
#include "window/start_up.h"

namespace {

constexpr int kUsageError = 2;

std::vector<std::string> Arguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}

// Answers --help and --version before any window opens, so that they work
// without a display; other options may be Qt's, which it takes out of argv.
bool AnsweredBeforeStart(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    const window::StartRequest request = window::ReadCommandLine({argument});
    if (request.action == window::StartRequest::Action::kShowHelp) {
      std::fputs(window::HelpText().c_str(), stdout);
      return true;
    }
    if (request.action == window::StartRequest::Action::kShowVersion) {
      std::puts(window::VersionText().c_str());
      return true;
    }
  }
  return false;
}

// The files as the window that takes them reads them from its own folder.
std::vector<std::string> Absolute(const std::vector<std::string>& files) {
  std::vector<std::string> absolute;
  for (const std::string& file : files) {
    std::error_code failed;
    const std::filesystem::path path = std::filesystem::absolute(file, failed);
    absolute.push_back(failed ? file : path.string());
  }
  return absolute;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredBeforeStart(Arguments(argc, argv))) return 0;
  Application application(argc, argv);
  // Qt has taken its own options out of argv; the rest are bytes as given.
  const window::StartRequest request =
      window::ReadCommandLine(Arguments(argc, argv));
  if (request.action == window::StartRequest::Action::kUsageError) {
    std::fprintf(stderr, "domainsammler: %s\n%s\n", request.problem.c_str(),
                 window::UsageText().c_str());
    return kUsageError;
  }
  const std::vector<std::string> files = Absolute(request.files);
  SingleInstance instance;
  if (instance.HandOver(files)) return 0;
  MainWindow window;
  instance.Serve(window);
  window.show();
  window.HandOverSoon(files);
  return Application::exec();
}
