#include "win32/background_work.h"

#include <commctrl.h>

#include <optional>
#include <thread>
#include <utility>

#include "core/utf16.h"

namespace win32 {
namespace {

int show_progress_after_ms = 1000;
constexpr UINT kLookEveryMs = 50;
constexpr int kThousandths = 1000;
constexpr int kCancelId = IDCANCEL;
constexpr wchar_t kDialogClass[] = L"DomainsammlerProgress";

// The work that runs now; there is never more than one.
BackgroundWork* running = nullptr;

// The dialog's places, in pixels at 96 pixels per inch.
constexpr int kDialogWidth = 380;
constexpr int kMargin = 12;

int Scaled(int pixels, HWND window) {
  return MulDiv(pixels, static_cast<int>(GetDpiForWindow(window)), 96);
}

}  // namespace

void BackgroundWork::SetShowProgressAfter(int milliseconds) {
  show_progress_after_ms = milliseconds;
}

BackgroundWork::BackgroundWork(HWND owner, std::string label,
                               window::ProgressUnit unit)
    : owner_(owner), label_(std::move(label)), unit_(unit) {}

BackgroundWork::~BackgroundWork() {
  if (dialog_ != nullptr) DestroyWindow(dialog_);
  if (font_ != nullptr) DeleteObject(font_);
}

bool BackgroundWork::Run(
    const std::function<void(const core::Progress&)>& work) {
  const DWORD gui_thread = GetCurrentThreadId();
  std::thread worker([this, &work, gui_thread] {
    state_.Run(work);
    // Wakes the loop below.
    PostThreadMessageW(gui_thread, WM_NULL, 0, 0);
  });
  running = this;
  started_ = GetTickCount();
  const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
  const UINT_PTR timer = SetTimer(nullptr, 0, kLookEveryMs, OnTimer);
  bool quit = false;
  WPARAM quit_code = 0;
  MSG message;
  while (!state_.finished()) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      quit = true;
      quit_code = message.wParam;
      Cancel();
      continue;
    }
    if ((dialog_ != nullptr && IsDialogMessageW(dialog_, &message)) ||
        IsDialogMessageW(owner_, &message)) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  KillTimer(nullptr, timer);
  worker.join();
  running = nullptr;
  SetCursor(before);
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
  return state_.Outcome();
}

void CALLBACK BackgroundWork::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  BackgroundWork* work = running;
  if (work == nullptr || work->state_.finished()) return;
  if (work->dialog_ == nullptr) {
    // Until it shows, the window only waits, leaving the machine to the
    // worker.
    if (work->state_.cancelled() ||
        static_cast<int>(GetTickCount() - work->started_) <
            show_progress_after_ms) {
      return;
    }
    work->MakeDialog();
  }
  work->ShowProgress();
}

LRESULT CALLBACK BackgroundWork::DialogProc(HWND dialog, UINT message, WPARAM w,
                                            LPARAM l) {
  BackgroundWork* work = running;
  const bool cancel =
      (message == WM_COMMAND && LOWORD(w) == kCancelId) || message == WM_CLOSE;
  if (cancel && work != nullptr) {
    work->Cancel();
    EnableWindow(GetDlgItem(dialog, kCancelId), FALSE);
    return 0;
  }
  return DefWindowProcW(dialog, message, w, l);
}

void BackgroundWork::MakeDialog() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DialogProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = kDialogClass;
  RegisterClassExW(&window_class);  // fails harmlessly when registered

  const auto scaled = [this](int pixels) { return Scaled(pixels, owner_); };
  RECT frame{0, 0, scaled(kDialogWidth), scaled(120)};
  AdjustWindowRectExForDpi(&frame, WS_CAPTION | WS_SYSMENU, FALSE,
                           WS_EX_DLGMODALFRAME, GetDpiForWindow(owner_));
  RECT owner_frame{};
  GetWindowRect(owner_, &owner_frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Not modal: the window and its close button stay usable.
  dialog_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
                            kDialogClass, core::Widen(label_).c_str(),
                            WS_POPUP | WS_CAPTION | WS_SYSMENU,
                            (owner_frame.left + owner_frame.right - width) / 2,
                            (owner_frame.top + owner_frame.bottom - height) / 2,
                            width, height, owner_, nullptr, instance, nullptr);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics,
                             0, GetDpiForWindow(owner_));
  font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  const int inner = scaled(kDialogWidth - 2 * kMargin);
  text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT,
                          scaled(kMargin), scaled(kMargin), inner, scaled(34),
                          dialog_, nullptr, instance, nullptr);
  bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"",
                         WS_CHILD | WS_VISIBLE | PBS_MARQUEE, scaled(kMargin),
                         scaled(50), inner, scaled(16), dialog_, nullptr,
                         instance, nullptr);
  SendMessageW(bar_, PBM_SETMARQUEE, TRUE, 0);
  SendMessageW(bar_, PBM_SETRANGE32, 0, kThousandths);
  const HWND cancel = CreateWindowExW(
      0, L"BUTTON", L"Abbrechen",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
      scaled(kDialogWidth - kMargin - 90), scaled(76), scaled(90), scaled(26),
      dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)),
      instance, nullptr);
  for (const HWND control : {text_, cancel}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  ShowWindow(dialog_, SW_SHOWNOACTIVATE);
}

void BackgroundWork::ShowProgress() {
  SetWindowTextW(text_, core::Widen(state_.Text(label_, unit_)).c_str());
  const std::optional<int> thousandths = state_.Thousandths(unit_);
  if (thousandths.has_value() == marquee_) {
    marquee_ = !thousandths;
    const LONG_PTR style = GetWindowLongPtrW(bar_, GWL_STYLE);
    SetWindowLongPtrW(bar_, GWL_STYLE,
                      marquee_ ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
    SendMessageW(bar_, PBM_SETMARQUEE, marquee_, 0);
  }
  if (thousandths) SendMessageW(bar_, PBM_SETPOS, *thousandths, 0);
}

}  // namespace win32
