#include "win32/background_work.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "core/line_files.h"
#include "core/utf16.h"

namespace win32 {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kThousandths = 1000;
constexpr int kCancelId = IDCANCEL;
constexpr wchar_t kDialogClass[] = L"DomainsammlerProgress";

// The dialog's places, in pixels at 96 pixels per inch.
constexpr int kDialogWidth = 380;
constexpr int kDialogHeight = 120;
constexpr int kMargin = 12;

// The progress dialog of one piece of work, drawn at its monitor's pixel
// density.
class ProgressDialog {
 public:
  ProgressDialog(HWND owner, window::WorkState& work);
  ProgressDialog(const ProgressDialog&) = delete;
  ProgressDialog& operator=(const ProgressDialog&) = delete;
  ~ProgressDialog();

  HWND hwnd() const { return dialog_; }
  void ShowProgress();

 private:
  static LRESULT CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
  void Layout(UINT dpi);

  window::WorkState& work_;
  HWND dialog_ = nullptr;
  HWND text_ = nullptr;
  HWND bar_ = nullptr;
  HWND cancel_ = nullptr;
  HFONT font_ = nullptr;
  bool marquee_ = true;
};

ProgressDialog::ProgressDialog(HWND owner, window::WorkState& work)
    : work_(work) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DialogProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = kDialogClass;
  RegisterClassExW(&window_class);  // fails harmlessly when registered

  const UINT dpi = GetDpiForWindow(owner);
  RECT frame{0, 0, MulDiv(kDialogWidth, dpi, 96),
             MulDiv(kDialogHeight, dpi, 96)};
  AdjustWindowRectExForDpi(&frame, WS_CAPTION | WS_SYSMENU, FALSE,
                           WS_EX_DLGMODALFRAME, dpi);
  RECT owner_frame{};
  GetWindowRect(owner, &owner_frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Not modal: the window and its close button stay usable.
  dialog_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
                            kDialogClass, core::Widen(work.label()).c_str(),
                            WS_POPUP | WS_CAPTION | WS_SYSMENU,
                            (owner_frame.left + owner_frame.right - width) / 2,
                            (owner_frame.top + owner_frame.bottom - height) / 2,
                            width, height, owner, nullptr, instance, nullptr);
  SetWindowLongPtrW(dialog_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 0,
                          0, 0, 0, dialog_, nullptr, instance, nullptr);
  bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"",
                         WS_CHILD | WS_VISIBLE | PBS_MARQUEE, 0, 0, 0, 0,
                         dialog_, nullptr, instance, nullptr);
  SendMessageW(bar_, PBM_SETMARQUEE, TRUE, 0);
  SendMessageW(bar_, PBM_SETRANGE32, 0, kThousandths);
  cancel_ = CreateWindowExW(
      0, L"BUTTON", L"Abbrechen",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
      dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)),
      instance, nullptr);
  Layout(dpi);
  ShowWindow(dialog_, SW_SHOWNOACTIVATE);
}

ProgressDialog::~ProgressDialog() {
  DestroyWindow(dialog_);
  if (font_ != nullptr) DeleteObject(font_);
}

void ProgressDialog::Layout(UINT dpi) {
  const auto scaled = [dpi](int pixels) {
    return MulDiv(pixels, static_cast<int>(dpi), 96);
  };
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics,
                             0, dpi);
  const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  const int inner = scaled(kDialogWidth - 2 * kMargin);
  MoveWindow(text_, scaled(kMargin), scaled(kMargin), inner, scaled(34), TRUE);
  MoveWindow(bar_, scaled(kMargin), scaled(50), inner, scaled(16), TRUE);
  MoveWindow(cancel_, scaled(kDialogWidth - kMargin - 90), scaled(76),
             scaled(90), scaled(26), TRUE);
  for (const HWND control : {text_, cancel_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

LRESULT CALLBACK ProgressDialog::DialogProc(HWND hwnd, UINT message, WPARAM w,
                                            LPARAM l) {
  auto* dialog =
      reinterpret_cast<ProgressDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (dialog == nullptr) return DefWindowProcW(hwnd, message, w, l);
  if ((message == WM_COMMAND && LOWORD(w) == kCancelId) ||
      message == WM_CLOSE) {
    dialog->work_.Cancel();
    EnableWindow(dialog->cancel_, FALSE);
    return 0;
  }
  if (message == WM_DPICHANGED) {
    const auto* suggested = reinterpret_cast<const RECT*>(l);
    SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left,
                 suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    dialog->Layout(HIWORD(w));
    return 0;
  }
  return DefWindowProcW(hwnd, message, w, l);
}

void ProgressDialog::ShowProgress() {
  SetWindowTextW(text_, core::Widen(work_.Text()).c_str());
  const std::optional<int> thousandths = work_.Thousandths();
  if (thousandths.has_value() == marquee_) {
    marquee_ = !thousandths;
    const LONG_PTR style = GetWindowLongPtrW(bar_, GWL_STYLE);
    SetWindowLongPtrW(bar_, GWL_STYLE,
                      marquee_ ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
    SendMessageW(bar_, PBM_SETMARQUEE, marquee_, 0);
  }
  if (thousandths) SendMessageW(bar_, PBM_SETPOS, *thousandths, 0);
}

// Signalled once the work has ended.
class EndSignal {
 public:
  EndSignal() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (event_ == nullptr) {
      throw std::system_error(static_cast<int>(GetLastError()),
                              std::system_category());
    }
  }
  EndSignal(const EndSignal&) = delete;
  EndSignal& operator=(const EndSignal&) = delete;
  ~EndSignal() { CloseHandle(event_); }
  HANDLE handle() const { return event_; }

 private:
  HANDLE event_;
};

DWORD Milliseconds(Clock::duration duration) {
  const auto count = std::chrono::ceil<milliseconds>(duration).count();
  return count <= 0 ? 0 : static_cast<DWORD>(count);
}

// How often stopped work is woken from a pipe write that nobody reads.
constexpr Clock::duration kBreakOffEvery = milliseconds(50);

// The work that RunInBackground() waits for on the window's thread.
struct Running {
  window::WorkState& work;
  HANDLE ended;
  std::atomic<DWORD> worker_id{0};
};
Running* running = nullptr;

// Waits up to `timeout` for the work to end; true once it has. Stopped
// work is broken off from a pipe write meanwhile.
bool WaitForEnd(const Running& run, Clock::duration timeout) {
  const Clock::time_point until = Clock::now() + timeout;
  for (;;) {
    if (run.work.cancelled()) core::BreakOffPipeWrite(run.worker_id);
    const Clock::duration left = until - Clock::now();
    const DWORD wait = Milliseconds(
        run.work.cancelled() ? std::min(left, kBreakOffEvery) : left);
    if (WaitForSingleObject(run.ended, wait) == WAIT_OBJECT_0) return true;
    if (Clock::now() >= until) return false;
  }
}

}  // namespace

void RunInBackground(HWND owner, window::WorkState& work) {
  const EndSignal ended;
  Running run{work, ended.handle()};
  std::thread worker([&run] {
    run.worker_id = GetCurrentThreadId();
    run.work.Run();
    SetEvent(run.ended);
  });
  Running* const outer = std::exchange(running, &run);
  const Clock::time_point started = Clock::now();
  std::optional<ProgressDialog> dialog;
  Clock::time_point drawn{};
  std::optional<WPARAM> quit;
  for (;;) {
    // Woken by the work's end or a message; else when the dialog is due,
    // or to be drawn anew.
    Clock::time_point next = dialog
                                 ? drawn + window::WorkState::kRedrawEvery
                                 : started + window::WorkState::dialog_delay();
    if (work.cancelled()) {
      core::BreakOffPipeWrite(run.worker_id);
      next = std::min(next, Clock::now() + kBreakOffEvery);
    }
    const HANDLE handle = ended.handle();
    if (MsgWaitForMultipleObjectsEx(
            1, &handle, Milliseconds(next - Clock::now()), QS_ALLINPUT,
            MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0) {
      break;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = message.wParam;
        work.Cancel();
      } else if ((!dialog || !IsDialogMessageW(dialog->hwnd(), &message)) &&
                 !IsDialogMessageW(owner, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    const Clock::time_point now = Clock::now();
    if (!dialog && work.ShowsDialog(now - started)) dialog.emplace(owner, work);
    if (dialog && now >= drawn + window::WorkState::kRedrawEvery) {
      dialog->ShowProgress();
      drawn = now;
    }
  }
  worker.join();
  running = outer;
  if (quit) PostQuitMessage(static_cast<int>(*quit));
}

void EndBackgroundWork(std::chrono::milliseconds grace) {
  if (running == nullptr) return;
  if (WaitForEnd(*running, grace)) return;
  running->work.Cancel();
  while (!WaitForEnd(*running, kBreakOffEvery)) {
  }
}

}  // namespace win32
