#ifndef DOMAINSAMMLER_WIN32_BACKGROUND_WORK_H_
#define DOMAINSAMMLER_WIN32_BACKGROUND_WORK_H_

#include <windows.h>

#include <functional>
#include <string>

#include "core/progress.h"
#include "window/work_state.h"

namespace win32 {

// Runs one long operation on a worker thread while the window stays live:
// a busy cursor at once and, once it lasts longer than a second, a progress
// dialog with "Abbrechen". The dialog is not modal, so that the window can
// still be closed, which stops the work; its owner drops its commands
// meanwhile. The worker and the window share a window::WorkState; what the
// work made is the window's again once its thread has been joined.
class BackgroundWork {
 public:
  // `label` (UTF-8) says what is being done and names the progress dialog;
  // `unit` is what progress counts.
  BackgroundWork(HWND owner, std::string label, window::ProgressUnit unit);
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  ~BackgroundWork();

  // Runs `work`, handing it the Progress to report to, and returns once it
  // has ended, dispatching the thread's messages meanwhile: false when it
  // was stopped. Rethrows here what `work` threw, except core::Cancelled,
  // and std::system_error when no thread can be started. A WM_QUIT that
  // comes meanwhile stops the work and is posted again afterwards.
  // REQUIRES: called once.
  bool Run(const std::function<void(const core::Progress&)>& work);

  // Asks the work to stop, as "Abbrechen" does.
  void Cancel() { state_.Cancel(); }

  // How long work runs before its progress dialog shows; tests change it.
  static void SetShowProgressAfter(int milliseconds);

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
  static LRESULT CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
  void ShowProgress();
  void MakeDialog();

  HWND owner_;
  std::string label_;
  window::ProgressUnit unit_;
  HWND dialog_ = nullptr;
  HWND text_ = nullptr;
  HWND bar_ = nullptr;
  HFONT font_ = nullptr;
  DWORD started_ = 0;
  bool marquee_ = true;
  window::WorkState state_;
};

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_BACKGROUND_WORK_H_
