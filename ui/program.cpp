// Start-up: the application object, the main window, the event loop.

#include "ui/application.h"
#include "ui/main.h"

int main(int argc, char** argv) {
  Application application(argc, argv);
  TForm1 Form1;
  Form1.show();
  return Application::exec();
}
