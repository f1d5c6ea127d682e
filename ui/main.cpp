// Start-up: the application object, the main window, the event loop.

#include "ui/application.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  Application application(argc, argv);
  MainWindow window;
  window.show();
  return Application::exec();
}
