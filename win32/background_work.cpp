#include "win32/background_work.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "core/utf16.h"

namespace win32 {
namespace {

constexpr int kThousandths = 1000;
// IsDialogMessageW() sends IDCANCEL for Esc, so the key and the button reach the same branch of
// DialogProc().
constexpr int kCancelId = IDCANCEL;
constexpr wchar_t kDialogClass[] = L"DomainsammlerProgress";

// The dialog's places, in pixels at 96 pixels per inch.
constexpr int kDialogWidth = 380;
constexpr int kDialogHeight = 120;
constexpr int kMargin = 12;

}  // namespace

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
  // The designed size is the client area's, so the frame is added around it: at 144 dpi, 380 by
  // 120 becomes 570 by 180 before caption and borders.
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
  // Messages sent during CreateWindowExW() come before this pointer is set; DialogProc() leaves
  // those to DefWindowProcW(). The controls have no size until Layout() places them.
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
  // Deleted only now that both controls have the new font: WM_SETFONT gives them the handle, not
  // its ownership.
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
    // Only asks for the stop: the dialog stays, its button greyed, until RunInBackground() leaves.
    // WM_CLOSE is not passed on, as DefWindowProcW() would destroy the window while the loop still
    // uses it.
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
  // True when the bar's mode no longer fits, since marquee_ has to be the opposite of has_value().
  // With marquee_ true and 250 reported, true == true turns the marquee off, and the bar then
  // stands at a quarter of its range.
  if (thousandths.has_value() == marquee_) {
    marquee_ = !thousandths;
    const LONG_PTR style = GetWindowLongPtrW(bar_, GWL_STYLE);
    SetWindowLongPtrW(bar_, GWL_STYLE,
                      marquee_ ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
    SendMessageW(bar_, PBM_SETMARQUEE, marquee_, 0);
  }
  if (thousandths) SendMessageW(bar_, PBM_SETPOS, *thousandths, 0);
}

namespace {

DWORD Milliseconds(window::WorkPort::TimePoint until) {
  if (until == window::WorkPort::TimePoint::max()) return INFINITE;
  const auto count = std::chrono::ceil<std::chrono::milliseconds>(
                         until - std::chrono::steady_clock::now())
                         .count();
  return static_cast<DWORD>(std::clamp<std::int64_t>(count, 0, INFINITE - 1));
}

}  // namespace

BackgroundWork::BackgroundWork()
    : woken_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (woken_ == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()),
                            std::system_category());
  }
}

BackgroundWork::~BackgroundWork() { CloseHandle(woken_); }

void BackgroundWork::WorkBegins(window::WorkState&) { ResetEvent(woken_); }

bool BackgroundWork::HandleEventsUntil(TimePoint until) {
  if (MsgWaitForMultipleObjectsEx(1, &woken_, Milliseconds(until), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0) {
    return true;
  }
  bool quit = false;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit_ = message.wParam;
      quit = true;
    } else if ((!dialog_ || !IsDialogMessageW(dialog_->hwnd(), &message)) &&
               !IsDialogMessageW(owner_, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return !quit;
}

void BackgroundWork::Wake() { SetEvent(woken_); }

void BackgroundWork::DrawProgress(window::WorkState& work) {
  if (!dialog_) dialog_ = std::make_unique<ProgressDialog>(owner_, work);
  dialog_->ShowProgress();
}

void BackgroundWork::WorkEnds() {
  dialog_.reset();
  // A logoff that waited for a save may go on now.
  ShutdownBlockReasonDestroy(owner_);
  if (quit_) PostQuitMessage(static_cast<int>(*std::exchange(quit_, {})));
}

}  // namespace win32
