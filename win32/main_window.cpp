#include "win32/main_window.h"

#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>
#include <windowsx.h>

#include <chrono>
#include <cstring>
#include <utility>

#include "core/domain_collection.h"
#include "core/utf16.h"
#include "win32/clipboard.h"
#include "win32/system_dialogs.h"
#include "window/list_menu.h"
#include "window/placement.h"
#include "window/start_up.h"

namespace win32 {
namespace {

constexpr UINT kRunWaitingMessage = WM_APP + 1;
// The context menu's items, one a list command.
constexpr int kFirstMenuCommand = 201;

int DpiOf(HWND window) { return static_cast<int>(GetDpiForWindow(window)); }

// Turns units of 96 dpi into pixels, rounded to the nearest: 10 units at 144 dpi give 15 pixels.
int Scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

// Scales the edges rather than the width and height, so that neighbours sharing an edge still meet
// after rounding. At 120 dpi, a left of 5 and a right of 10 become 6 and 13, and a control
// starting at 10 starts at 13 too; a width of 5 scaled alone would give 6 and leave a gap of one
// pixel.
RECT ToRect(const window::Rect& rect, int dpi) {
  return {Scaled(rect.left, dpi), Scaled(rect.top, dpi),
          Scaled(rect.right(), dpi), Scaled(rect.bottom(), dpi)};
}

// Adds one control to the batch and returns the handle to go on with: DeferWindowPos may move the
// batch to new memory, so the old handle must not be used again. Null means the batch has failed.
HDWP Place(HDWP positions, HWND control, const window::Rect& place, int dpi) {
  const RECT at = ToRect(place, dpi);
  return DeferWindowPos(positions, control, nullptr, at.left, at.top,
                        at.right - at.left, at.bottom - at.top,
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

// The child starts with no size, as Layout() gives it its place. For a child window the menu
// argument carries the identifier, which comes back in WM_COMMAND and is what GetDlgCtrlID() and
// IsDlgButtonChecked() work with.
HWND CreateChild(HWND parent, const wchar_t* window_class, const wchar_t* text,
                 DWORD style, int id, DWORD extended_style = 0) {
  return CreateWindowExW(extended_style, window_class, text,
                         WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

// Tells screen readers what `control` is called.
void NameForScreenReaders(HWND control, const wchar_t* name) {
  IAccPropServices* services = nullptr;
  // COM must be initialised on this thread. Where the service can't be had, the control merely
  // goes without the extra name and the window works on.
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr,
                              CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                              reinterpret_cast<void**>(&services)))) {
    return;
  }
  services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                           CHILDID_SELF, PROPID_ACC_NAME, name);
  services->Release();
}

// With TTF_IDISHWND the tool is identified by the control's handle, and TTF_SUBCLASS lets the
// tooltip watch the control's mouse messages itself, so the window need not relay them.
// OnCheckBox() finds a tool again by the same pair of owner and control.
void AddTooltip(HWND tooltip, HWND owner, HWND control, const wchar_t* text) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The window's frame as designed, scaled to the screen and fitted on it.
RECT DesignedFrame() {
  // The system's density, as there is no window yet to ask for its own.
  const int dpi = static_cast<int>(GetDpiForSystem());
  RECT work_area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work_area, 0);
  const window::Rect designed = window::kDesignedFrame;
  // window::Rect holds a left, top, width and height, while RECT holds edges: hence the
  // subtractions going in and right() and bottom() coming out. Scaling comes first, so that the
  // fit compares pixels with pixels.
  const window::Rect frame = window::FitOnScreen(
      {Scaled(designed.left, dpi), Scaled(designed.top, dpi),
       Scaled(designed.width, dpi), Scaled(designed.height, dpi)},
      {work_area.left, work_area.top, work_area.right - work_area.left,
       work_area.bottom - work_area.top});
  return {frame.left, frame.top, frame.right(), frame.bottom()};
}

}  // namespace

MainWindow::MainWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = kMainWindowClass;
  RegisterClassExW(&window_class);  // fails harmlessly when registered
  const RECT frame = DesignedFrame();
  // Children clipped: a resize repaints the background only where no
  // control stands.
  hwnd_ = CreateWindowExW(
      WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kMainWindowClass, L"Form1",
      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left, frame.top,
      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
      instance, this);
  background_work_.set_owner(hwnd_);
  CreateControls();
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'O', kLoadId},
                  {FVIRTKEY | FCONTROL, 'S', kCollectId}};
  accelerators_ = CreateAcceleratorTableW(keys, 2);
  ApplyFont();
  Layout();
  ShowCounts();
}

MainWindow::~MainWindow() {
  // The window may be gone already, after WM_CLOSE. It is destroyed while the members still live,
  // because WM_DESTROY comes back into Handle(); the font goes after the controls that draw with
  // it.
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  if (font_ != nullptr) DeleteObject(font_);
}

void MainWindow::CreateControls() {
  // In tab order.
  addresses_ = std::make_unique<ListView>(
      hwnd_, kAddressesId, core::Widen(window::kAddressesName).c_str(),
      lists().addresses(), 0);
  domains_ = std::make_unique<ListView>(
      hwnd_, kDomainsId, core::Widen(window::kDomainsName).c_str(),
      lists().domains(), commands_.CutLength(window::ListId::kDomains), true);
  load_ = CreateChild(hwnd_, L"BUTTON", L"laden", WS_TABSTOP | BS_PUSHBUTTON,
                      kLoadId);
  collect_ = CreateChild(hwnd_, L"BUTTON", L"Button2",
                         WS_TABSTOP | BS_PUSHBUTTON, kCollectId);
  exceptions_ =
      CreateChild(hwnd_, L"EDIT", core::Widen(core::kDefaultExceptions).c_str(),
                  WS_TABSTOP | ES_AUTOHSCROLL, kExceptionsId, WS_EX_CLIENTEDGE);
  // As long a list as the command line's takes, not the 30,000 characters
  // an edit control takes by default.
  SendMessageW(exceptions_, EM_SETLIMITTEXT, 0, 0);
  address_mode_ = CreateChild(hwnd_, L"BUTTON",
                              core::Widen(window::kAddressModeLabel).c_str(),
                              WS_TABSTOP | BS_AUTOCHECKBOX, kAddressModeId);
  free_mail_ =
      CreateChild(hwnd_, L"BUTTON", core::Widen(window::kFreeMailLabel).c_str(),
                  WS_TABSTOP | BS_AUTOCHECKBOX, kFreeMailId);
  group_ =
      CreateChild(hwnd_, L"BUTTON", core::Widen(window::kGroupLabel).c_str(),
                  WS_TABSTOP | BS_AUTOCHECKBOX, kGroupId);
  address_count_ =
      CreateChild(hwnd_, L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX,
                  kAddressCountId);
  domain_count_ =
      CreateChild(hwnd_, L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX,
                  kDomainCountId);
  NameForScreenReaders(addresses_->hwnd(),
                       core::Widen(window::kAddressesName).c_str());
  NameForScreenReaders(domains_->hwnd(),
                       core::Widen(window::kDomainsName).c_str());
  NameForScreenReaders(exceptions_,
                       core::Widen(window::kExceptionsName).c_str());
  tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  // Wide enough for a line of text; a tip's own line breaks then hold.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0,
               MulDiv(600, static_cast<int>(GetDpiForWindow(hwnd_)), 96));
  AddTooltip(tooltip_, hwnd_, load_, core::Widen(window::kLoadTooltip).c_str());
  AddTooltip(tooltip_, hwnd_, collect_,
             core::Widen(window::kCollectTooltip).c_str());
  const std::wstring address_mode_tip =
      core::Widen(window::AddressModeTooltip());
  const std::wstring free_mail_tip = core::Widen(window::FreeMailTooltip());
  const std::wstring group_tip = core::Widen(window::GroupTooltip());
  AddTooltip(tooltip_, hwnd_, address_mode_, address_mode_tip.c_str());
  AddTooltip(tooltip_, hwnd_, free_mail_, free_mail_tip.c_str());
  AddTooltip(tooltip_, hwnd_, group_, group_tip.c_str());
  AddTooltip(tooltip_, hwnd_, exceptions_, exceptions_tip_.c_str());
  const std::wstring counts_tip = core::Widen(window::CountsTooltip());
  AddTooltip(tooltip_, hwnd_, domains_->hwnd(), counts_tip.c_str());
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM w,
                                        LPARAM l) {
  // WM_NCCREATE brings the pointer given to CreateWindowExW. hwnd_ is set here already, since
  // Handle() uses it for messages that arrive before CreateWindowExW returns. Messages sent
  // earlier still, such as the first WM_GETMINMAXINFO, find no object and get the default
  // handling.
  if (message == WM_NCCREATE) {
    auto* window = static_cast<MainWindow*>(
        reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window =
      reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return window != nullptr ? window->Handle(message, w, l)
                           : DefWindowProcW(hwnd, message, w, l);
}

LRESULT MainWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_ACTIVATE:
      if (OnActivate(w)) return 0;
      break;
    case WM_SETCURSOR:
      // Busy for as long as work runs, wherever the pointer moves in the
      // window.
      if (commands_.working() && LOWORD(l) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      break;
    case WM_COPYDATA:
      return OnHandOver(*reinterpret_cast<const COPYDATASTRUCT*>(l));
    case WM_GETMINMAXINFO: {
      const window::Size least = window::MinimumClientSize();
      const int dpi = DpiOf(hwnd_);
      RECT frame{0, 0, Scaled(least.width, dpi), Scaled(least.height, dpi)};
      AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE,
                               WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES,
                               static_cast<UINT>(dpi));
      auto* limits = reinterpret_cast<MINMAXINFO*>(l);
      limits->ptMinTrackSize = {frame.right - frame.left,
                                frame.bottom - frame.top};
      return 0;
    }
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(l);
      ApplyFont();
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left,
                   suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_COMMAND:
      OnCommand(LOWORD(w));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(l));
    case WM_CONTEXTMENU:
      if (ListView* view = ViewOf(reinterpret_cast<HWND>(w))) {
        ShowContextMenu(*view, l);
        return 0;
      }
      break;
    case WM_DROPFILES:
      OnDrop(reinterpret_cast<HDROP>(w));
      return 0;
    case kRunWaitingMessage:
      commands_.RunWaiting();
      return 0;
    case WM_CLOSE:
      if (commands_.MayClose()) DestroyWindow(hwnd_);
      return 0;
    case WM_QUERYENDSESSION:
      // A save cut off by the end of the session would leave its files
      // half-way: Windows is asked to wait, and tells the user why.
      if (!commands_.saving()) return TRUE;
      ShutdownBlockReasonCreate(hwnd_,
                                core::Widen(window::Commands::kSaving).c_str());
      return FALSE;
    case WM_ENDSESSION:
      // Windows ends the program once this returns: the save gets a moment
      // to finish, else it is stopped, which puts the old list back.
      if (w != FALSE) commands_.EndForSession();
      ShutdownBlockReasonDestroy(hwnd_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, w, l);
}

// The accelerators come first, as IsDialogMessageW also dispatches what it takes and would swallow
// the shortcut keys. After true the message is done with and must not be dispatched again.
bool MainWindow::PreTranslate(MSG& message) {
  return TranslateAcceleratorW(hwnd_, accelerators_, &message) ||
         IsDialogMessageW(hwnd_, &message);
}

// Buttons, check boxes and accelerators all end here by identifier. Changes in the exceptions
// field arrive too and fall to the default, as its text is read when asked for.
void MainWindow::OnCommand(int id) {
  switch (id) {
    case IDOK:  // Enter, from the dialog keys: presses a focused button
      if (GetFocus() == load_ || GetFocus() == collect_) {
        // Calls itself once at most, since the focused control is one of the two buttons, whose
        // identifiers have cases of their own.
        OnCommand(GetDlgCtrlID(GetFocus()));
      }
      break;
    case kLoadId:
      commands_.Load();
      break;
    case kCollectId:
      commands_.CollectAndSave();
      break;
    case kAddressModeId:
    case kFreeMailId:
    case kGroupId:
      OnCheckBox(id);
      break;
    default:
      break;
  }
}

// Null for a control that is neither list, which callers take as not theirs to handle.
ListView* MainWindow::ViewOf(HWND control) {
  if (control == addresses_->hwnd()) return addresses_.get();
  if (control == domains_->hwnd()) return domains_.get();
  return nullptr;
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  ListView* view = ViewOf(header.hwndFrom);
  if (view == nullptr) return 0;
  LRESULT result = 0;
  if (view->OnNotify(header, result)) return result;
  if (header.code != LVN_KEYDOWN || GetKeyState(VK_CONTROL) >= 0) return 0;
  const WORD key = reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey;
  // Strg+Einfg copies too, as everywhere on Windows.
  const std::optional<window::ListCommand> command =
      key == VK_INSERT
          ? window::ListCommand::kCopy
          : window::ListCommandOfKey(KindOf(*view), static_cast<char>(key));
  if (command) RunListCommand(*view, *command);
  return 0;
}

window::ListKind MainWindow::KindOf(const ListView& view) const {
  return &view == addresses_.get() ? window::ListKind::kAddresses
                                   : window::ListKind::kDomains;
}

void MainWindow::RunListCommand(ListView& view, window::ListCommand command) {
  switch (command) {
    case window::ListCommand::kCopy:
      CopyRows(view);
      break;
    case window::ListCommand::kPaste:
      commands_.Paste();
      break;
    case window::ListCommand::kSelectAll:
      view.SelectAll();
      break;
  }
}

void MainWindow::ShowContextMenu(ListView& view, LPARAM at) {
  POINT where{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (at == -1) {  // from the keyboard: at the view's corner
    where = {0, 0};
    ClientToScreen(view.hwnd(), &where);
  }
  const HMENU menu = CreatePopupMenu();
  const std::vector<window::ListMenuEntry> entries = window::ListMenu(
      KindOf(view), view.HasSelection(), view.list().Count() > 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const window::ListMenuEntry& entry = entries[i];
    if (entry.separated) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    const std::wstring label =
        core::Widen(std::string(entry.label) + "\t" + entry.keys);
    AppendMenuW(menu, MF_STRING | (entry.enabled ? 0 : MF_GRAYED),
                kFirstMenuCommand + i, label.c_str());
  }
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                    where.x, where.y, 0, hwnd_, nullptr);
  DestroyMenu(menu);
  if (chosen >= kFirstMenuCommand &&
      static_cast<std::size_t>(chosen - kFirstMenuCommand) < entries.size()) {
    RunListCommand(view, entries[chosen - kFirstMenuCommand].command);
  }
}

void MainWindow::OnDrop(HDROP drop) {
  std::vector<std::string> file_names;
  // The index 0xFFFFFFFF asks for the number of files.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The length comes without the closing NUL, but the size passed next must count it; the NUL
    // lands on the string's own terminator. DragFinish() frees the names, so they are copied out
    // before it.
    std::wstring name(DragQueryFileW(drop, i, nullptr, 0), L'\0');
    DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
    file_names.push_back(core::NarrowName(name));
  }
  DragFinish(drop);
  LoadSoon(std::move(file_names));
}

void MainWindow::OnCheckBox(int id) {
  // The boxes toggle themselves before they send WM_COMMAND, so this is already the new state.
  const bool on = IsDlgButtonChecked(hwnd_, id) == BST_CHECKED;
  if (id == kFreeMailId) {
    commands_.SetWithoutFreeMail(on);
    return;
  }
  if (id == kGroupId) {
    commands_.SetGrouping(on);
    return;
  }
  commands_.SetAddressMode(on);
  exceptions_tip_ = core::Widen(window::ExceptionsTooltip(on));
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(exceptions_);
  tool.lpszText = exceptions_tip_.data();
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0,
               reinterpret_cast<LPARAM>(&tool));
}

// True when focus was put back, which keeps the default handling from giving it to the window
// itself. While the window goes inactive the focus is only noted, and only if it is on one of the
// window's children.
bool MainWindow::OnActivate(WPARAM w) {
  // Focus goes back where it was once a dialog or another program has had
  // it.
  if (LOWORD(w) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(hwnd_, focus)) focus_ = focus;
    return false;
  }
  if (focus_ == nullptr || !IsWindow(focus_)) return false;
  SetFocus(focus_);
  return true;
}

// The sender waits for the answer, and its data is valid only until this returns. So the names are
// copied out at once and the loading is put off to a later message. False tells the sender that
// its files were not taken.
bool MainWindow::OnHandOver(const COPYDATASTRUCT& data) {
  if (data.dwData != kHandOverData) return false;
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  SetForegroundWindow(hwnd_);
  HandOverSoon(window::HandedOverFiles(
      {static_cast<const char*>(data.lpData), data.cbData}));
  return true;
}

void MainWindow::LoadSoon(std::vector<std::string> file_names) {
  commands_.LoadFilesSoon(std::move(file_names));
}

void MainWindow::HandOverSoon(std::vector<std::string> file_names) {
  commands_.HandOverSoon(std::move(file_names));
}

void MainWindow::CopyRows(const ListView& view) {
  commands_.Copy(&view == addresses_.get() ? window::ListId::kAddresses
                                           : window::ListId::kDomains,
                 view.SelectedRanges());
}

std::optional<window::FileChoice> MainWindow::ChooseFile(
    const window::FileQuestion& question) {
  return win32::ChooseFile(hwnd_, question);
}

void MainWindow::ShowFailure(const core::Failure& failure) {
  win32::ShowFailure(hwnd_, failure);
}

bool MainWindow::Confirm(const std::string& question) {
  return win32::Confirm(hwnd_, question);
}

bool MainWindow::Offer(const std::string& text, const std::string& action) {
  return win32::Offer(hwnd_, text, action);
}

void MainWindow::TickAddressMode() {
  CheckDlgButton(hwnd_, kAddressModeId, BST_CHECKED);
  OnCheckBox(kAddressModeId);
}

// Both counts are shown anew, whichever list changed.
void MainWindow::ListChanged(window::ListId list) {
  (list == window::ListId::kAddresses ? addresses_ : domains_)->Refresh();
  ShowCounts();
}

std::string MainWindow::ExceptionsText() {
  const int length = GetWindowTextLengthW(exceptions_);
  // Room for the closing NUL that GetWindowTextW writes, which the resize then cuts off again.
  std::wstring exceptions(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(exceptions_, exceptions.data(), length + 1);
  exceptions.resize(static_cast<std::size_t>(length));
  return core::Narrow(exceptions);
}

std::optional<std::string> MainWindow::ClipboardText() {
  return win32::ClipboardText(hwnd_);
}

std::function<void()> MainWindow::PrepareClipboard(std::string text) {
  // The clipboard takes UTF-16: made here, on the worker, straight from the
  // UTF-8 text; only handing it over happens on the window's thread.
  auto memory =
      std::make_shared<ClipboardMemory>(ClipboardMemory::FromUtf8(text));
  // std::function needs something it can copy, so the memory is held by a shared_ptr. The call
  // moves the memory out, so the function is good for one call.
  return [this, memory] { SetClipboardText(hwnd_, std::move(*memory)); };
}

void MainWindow::RunWaitingSoon() {
  PostMessageW(hwnd_, kRunWaitingMessage, 0, 0);
}

void MainWindow::HideWindow() { ShowWindow(hwnd_, SW_HIDE); }

// Posted, not sent: the caller gets to return before the window goes. The message still passes
// through MayClose().
void MainWindow::CloseWindow() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

void MainWindow::ShowCounts() {
  SetWindowTextW(
      address_count_,
      core::Widen(commands_.CountText(window::ListId::kAddresses)).c_str());
  SetWindowTextW(
      domain_count_,
      core::Widen(commands_.CountText(window::ListId::kDomains)).c_str());
}

// Runs at creation and at each change of density. A negative height asks for the size of the
// characters without the spacing above them: 8 points are 11 pixels at 96 dpi and 16 at 144.
void MainWindow::ApplyFont() {
  // The design's font, 8 points, at the window's pixel density; where it
  // is missing the system puts its sans-serif in its place.
  const HFONT font = CreateFontW(
      -MulDiv(8, DpiOf(hwnd_), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
      CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  for (const HWND control :
       {addresses_->hwnd(), domains_->hwnd(), load_, collect_, exceptions_,
        address_count_, domain_count_, address_mode_, free_mail_, group_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  // The old font goes once the controls have the new one; they don't own it and would otherwise
  // draw with a deleted font.
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

void MainWindow::Layout() {
  // CreateWindowExW sends WM_SIZE before CreateControls() has run.
  if (addresses_ == nullptr) return;  // not created yet
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int dpi = DpiOf(hwnd_);
  // The client area goes in as units of 96 dpi and the places are scaled back by Place(): 900
  // pixels at 144 dpi count as 600.
  const window::ComponentPlaces places = window::PlaceComponents(
      {MulDiv(client.right, 96, dpi), MulDiv(client.bottom, 96, dpi)});
  // All in one step, and drawn anew: moved one by one, they flicker, and
  // after a maximise some stayed undrawn.
  HDWP positions = BeginDeferWindowPos(10);
  for (const auto& [control, place] :
       {std::pair{addresses_->hwnd(), places.addresses},
        std::pair{domains_->hwnd(), places.domains},
        std::pair{load_, places.load}, std::pair{collect_, places.collect},
        std::pair{exceptions_, places.exceptions},
        std::pair{address_count_, places.address_count},
        std::pair{domain_count_, places.domain_count},
        std::pair{address_mode_, places.address_mode},
        std::pair{free_mail_, places.free_mail},
        std::pair{group_, places.group}}) {
    // Once the batch has failed it is null and the rest is skipped; EndDeferWindowPos() must not
    // be called on it then.
    if (positions != nullptr) positions = Place(positions, control, place, dpi);
  }
  if (positions != nullptr) EndDeferWindowPos(positions);
  RedrawWindow(hwnd_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  // After the batch has ended, as the lists have their new size only from then on.
  addresses_->FitColumn();
  domains_->FitColumn();
}

}  // namespace win32
