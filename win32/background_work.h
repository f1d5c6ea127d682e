#ifndef DOMAINSAMMLER_WIN32_BACKGROUND_WORK_H_
#define DOMAINSAMMLER_WIN32_BACKGROUND_WORK_H_

#include <windows.h>

#include <memory>
#include <optional>

#include "window/work_runner.h"

namespace win32 {

class ProgressDialog;

// What the Win32 window does while window::WorkRunner runs work: it
// dispatches the thread's messages, shows the progress dialog over its
// owner, and keeps a WM_QUIT that comes meanwhile for once the work has
// ended. The busy cursor is the window's, which asks whether work runs.
class BackgroundWork : public window::WorkPort {
 public:
  // Throws std::system_error when the system has no event to give.
  BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  ~BackgroundWork() override;

  void WorkBegins(window::WorkState& work) override;
  bool HandleEventsUntil(TimePoint until) override;
  void Wake() override;
  void DrawProgress(window::WorkState& work) override;
  void WorkEnds() override;

  // The window that owns the dialog, before any work runs.
  void set_owner(HWND owner) { owner_ = owner; }

 private:
  HWND owner_ = nullptr;
  HANDLE woken_;  // set by Wake()
  std::unique_ptr<ProgressDialog> dialog_;
  std::optional<WPARAM> quit_;
};

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_BACKGROUND_WORK_H_
