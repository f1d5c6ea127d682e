#ifndef DOMAINSAMMLER_WIN32_BACKGROUND_WORK_H_
#define DOMAINSAMMLER_WIN32_BACKGROUND_WORK_H_

#include <windows.h>

#include <chrono>

#include "window/work_state.h"

namespace win32 {

// Runs `work` on a worker thread while the window stays live, and returns
// once it has ended: the thread's messages are dispatched meanwhile, and
// when window::WorkState says so a progress dialog with "Abbrechen" shows
// over `owner`. The dialog is not modal, so that the window can still be
// closed, which stops the work. A WM_QUIT that comes meanwhile stops the
// work and is posted again afterwards. Throws std::system_error when no
// thread can be started.
void RunInBackground(HWND owner, window::WorkState& work);

// Lets the work that RunInBackground() runs go on for `grace`, then stops
// it, and returns once it has ended; at once where none runs. For the end
// of the session, when Windows ends the program after the window's answer.
void EndBackgroundWork(std::chrono::milliseconds grace);

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_BACKGROUND_WORK_H_
