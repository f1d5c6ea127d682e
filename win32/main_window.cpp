#include "win32/main_window.h"

#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>
#include <windowsx.h>

#include <cstring>
#include <utility>

#include "core/domain_collection.h"
#include "core/utf16.h"
#include "win32/clipboard.h"
#include "win32/system_dialogs.h"
#include "window/placement.h"
#include "window/texts.h"

namespace win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"DomainsammlerMainWindow";
constexpr UINT kLoadSoonMessage = WM_APP + 1;
enum MenuCommand : int { kCopyCommand = 201, kPasteCommand, kSelectAllCommand };

int DpiOf(HWND window) { return static_cast<int>(GetDpiForWindow(window)); }

int Scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

RECT ToRect(const window::Rect& rect, int dpi) {
  return {Scaled(rect.left, dpi), Scaled(rect.top, dpi),
          Scaled(rect.right(), dpi), Scaled(rect.bottom(), dpi)};
}

void Place(HWND control, const window::Rect& place, int dpi) {
  const RECT at = ToRect(place, dpi);
  MoveWindow(control, at.left, at.top, at.right - at.left, at.bottom - at.top,
             TRUE);
}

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
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr,
                              CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                              reinterpret_cast<void**>(&services)))) {
    return;
  }
  services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                           CHILDID_SELF, PROPID_ACC_NAME, name);
  services->Release();
}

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
  const int dpi = static_cast<int>(GetDpiForSystem());
  RECT work_area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work_area, 0);
  const window::Rect designed = window::kDesignedFrame;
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
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);  // fails harmlessly when registered
  const RECT frame = DesignedFrame();
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kWindowClass,
                          L"Form1", WS_OVERLAPPEDWINDOW, frame.left, frame.top,
                          frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, instance, this);
  CreateControls();
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'O', kLoadId},
                  {FVIRTKEY | FCONTROL, 'S', kCollectId}};
  accelerators_ = CreateAcceleratorTableW(keys, 2);
  ApplyFont();
  Layout();
  ShowCounts();
}

MainWindow::~MainWindow() {
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  if (font_ != nullptr) DeleteObject(font_);
}

void MainWindow::CreateControls() {
  // In tab order.
  addresses_ = std::make_unique<ListView>(hwnd_, kAddressesId, L"Adressen",
                                          lists_.addresses(), 0);
  domains_ = std::make_unique<ListView>(hwnd_, kDomainsId, L"Domains",
                                        lists_.domains(),
                                        lists_.CutLength(lists_.domains()));
  load_ = CreateChild(hwnd_, L"BUTTON", L"laden", WS_TABSTOP | BS_PUSHBUTTON,
                      kLoadId);
  collect_ = CreateChild(hwnd_, L"BUTTON", L"Button2",
                         WS_TABSTOP | BS_PUSHBUTTON, kCollectId);
  exceptions_ =
      CreateChild(hwnd_, L"EDIT", core::Widen(core::kDefaultExceptions).c_str(),
                  WS_TABSTOP | ES_AUTOHSCROLL, kExceptionsId, WS_EX_CLIENTEDGE);
  address_count_ =
      CreateChild(hwnd_, L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX,
                  kAddressCountId);
  domain_count_ =
      CreateChild(hwnd_, L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX,
                  kDomainCountId);
  NameForScreenReaders(addresses_->hwnd(), L"Adressen");
  NameForScreenReaders(domains_->hwnd(), L"Domains");
  NameForScreenReaders(exceptions_, L"Ausnahmen");
  tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  AddTooltip(tooltip_, hwnd_, load_, L"Adressdatei laden (Strg+O)");
  AddTooltip(tooltip_, hwnd_, collect_,
             L"Domains sammeln und speichern (Strg+S)");
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM w,
                                        LPARAM l) {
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
    case kLoadSoonMessage:
      if (!to_load_.empty()) {
        const std::string file_name = std::move(to_load_.front());
        to_load_.pop_front();
        RunCommand([&] { LoadFile(file_name); });
      }
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, w, l);
}

bool MainWindow::PreTranslate(MSG& message) {
  return (running_ == nullptr &&
          TranslateAcceleratorW(hwnd_, accelerators_, &message)) ||
         IsDialogMessageW(hwnd_, &message);
}

void MainWindow::OnCommand(int id) {
  switch (id) {
    case IDOK:  // Enter, from the dialog keys: presses a focused button
      if (GetFocus() == load_ || GetFocus() == collect_) {
        OnCommand(GetDlgCtrlID(GetFocus()));
      }
      break;
    case kLoadId:
      RunCommand([this] { LoadAddressFile(); });
      break;
    case kCollectId:
      RunCommand([this] { CollectAndSave(); });
      break;
    default:
      break;
  }
}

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
  switch (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey) {
    case 'A':
      view->SelectAll();
      break;
    case 'C':
    case VK_INSERT:
      RunCommand([this, view] { CopyRows(*view); });
      break;
    case 'V':
      if (view == addresses_.get()) {
        RunCommand([this] { PasteAddresses(); });
      }
      break;
    default:
      break;
  }
  return 0;
}

void MainWindow::ShowContextMenu(ListView& view, LPARAM at) {
  POINT where{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (at == -1) {  // from the keyboard: at the view's corner
    where = {0, 0};
    ClientToScreen(view.hwnd(), &where);
  }
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING | (view.HasSelection() ? 0 : MF_GRAYED),
              kCopyCommand, L"Kopieren\tStrg+C");
  if (&view == addresses_.get()) {
    AppendMenuW(menu, MF_STRING, kPasteCommand, L"Einfügen\tStrg+V");
  }
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (view.list().Count() > 0 ? 0 : MF_GRAYED),
              kSelectAllCommand, L"Alles auswählen\tStrg+A");
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                    where.x, where.y, 0, hwnd_, nullptr);
  DestroyMenu(menu);
  switch (chosen) {
    case kCopyCommand:
      RunCommand([this, &view] { CopyRows(view); });
      break;
    case kPasteCommand:
      RunCommand([this] { PasteAddresses(); });
      break;
    case kSelectAllCommand:
      view.SelectAll();
      break;
    default:
      break;
  }
}

void MainWindow::OnDrop(HDROP drop) {
  // One file loads as "laden" would; several, or a folder, would otherwise
  // be dropped unread, so they are refused.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::wstring name;
  if (count == 1) {
    name.resize(DragQueryFileW(drop, 0, nullptr, 0));
    DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size() + 1));
  }
  DragFinish(drop);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (running_ != nullptr || name.empty() ||
      (attributes != INVALID_FILE_ATTRIBUTES &&
       (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  LoadSoon(core::Narrow(name));
}

void MainWindow::OnClose() {
  if (running_ == nullptr) {
    DestroyWindow(hwnd_);
    return;
  }
  // The work ends at once, and what it made is dropped, not written; the
  // window goes once it has ended.
  running_->Cancel();
  close_requested_ = true;
  ShowWindow(hwnd_, SW_HIDE);
}

void MainWindow::LoadSoon(std::string file_name) {
  to_load_.push_back(std::move(file_name));
  PostMessageW(hwnd_, kLoadSoonMessage, 0, 0);
}

void MainWindow::RunCommand(const std::function<void()>& command) {
  if (running_ == nullptr) win32::RunCommand(hwnd_, command);
}

bool MainWindow::RunListWork(const char* label, window::ProgressUnit unit,
                             const window::ListWork& work, ListView* changed) {
  {
    BackgroundWork background(hwnd_, label, unit);
    const window::MarkRunning busy(running_, background);
    if (!background.Run(work.run) || close_requested_) {
      if (close_requested_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      return false;  // stopped: nothing changes
    }
  }
  struct Refresh {
    ~Refresh() {
      if (view == nullptr) return;
      view->Refresh();
      window->ShowCounts();
    }
    ListView* view;
    MainWindow* window;
  } refresh{changed, this};
  work.apply();
  return true;
}

void MainWindow::LoadAddressFile() {
  const std::optional<std::string> file_name =
      ChooseFile(hwnd_, FileDialogKind::kOpen, L"Alle Dateien", open_choice_);
  if (file_name) LoadFile(*file_name);
}

void MainWindow::LoadFile(const std::string& file_name) {
  RunListWork("Adressdatei wird geladen", window::ProgressUnit::kBytes,
              lists_.LoadFile(file_name), addresses_.get());
}

void MainWindow::PasteAddresses() {
  const std::optional<std::string> text = ClipboardText(hwnd_);
  if (!text) return;  // a picture, say
  RunListWork("Adressen werden eingefügt", window::ProgressUnit::kNone,
              lists_.LoadText(*text), addresses_.get());
}

void MainWindow::CopyRows(const ListView& view) {
  const std::vector<window::RowRange> ranges = view.SelectedRanges();
  if (ranges.empty()) return;
  // The clipboard's UTF-16 is made on the worker too, straight from the
  // UTF-8 text; only handing it over happens here.
  auto clipboard_text = std::make_shared<ClipboardMemory>();
  const window::ListWork copy = lists_.Copy<std::string>(
      view.list(), ranges, "\r\n", [clipboard_text](std::string text) {
        *clipboard_text = ClipboardMemory::FromUtf8(text);
      });
  RunListWork("Auswahl wird kopiert", window::ProgressUnit::kLines,
              {[copy](const core::Progress& progress) {
                 copy.run(progress);
                 copy.apply();
               },
               [this, clipboard_text] {
                 SetClipboardText(hwnd_, std::move(*clipboard_text));
               }});
}

void MainWindow::CollectAndSave() {
  const int length = GetWindowTextLengthW(exceptions_);
  std::wstring exceptions(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(exceptions_, exceptions.data(), length + 1);
  exceptions.resize(static_cast<std::size_t>(length));
  if (!RunListWork("Domains werden gesammelt", window::ProgressUnit::kLines,
                   lists_.Collect(core::Narrow(exceptions)), domains_.get())) {
    return;  // stopped: nothing added, nothing saved
  }
  const std::optional<std::string> file_name =
      ChooseFile(hwnd_, FileDialogKind::kSave, L"alle Dateien", save_choice_);
  if (!file_name) return;
  // In the background too: a slow device must not freeze the window.
  RunListWork("Domains werden gespeichert", window::ProgressUnit::kNone,
              lists_.Save(*file_name));
}

void MainWindow::ShowCounts() {
  SetWindowTextW(address_count_,
                 core::Widen(window::CountText(lists_.addresses().Count(),
                                               "Adresse", "Adressen"))
                     .c_str());
  SetWindowTextW(domain_count_,
                 core::Widen(window::CountText(lists_.domains().Count(),
                                               "Domain", "Domains"))
                     .c_str());
}

void MainWindow::ApplyFont() {
  // The design's font, 8 points, at the window's pixel density; where it
  // is missing the system puts its sans-serif in its place.
  const HFONT font = CreateFontW(
      -MulDiv(8, DpiOf(hwnd_), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
      CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  for (const HWND control :
       {addresses_->hwnd(), domains_->hwnd(), load_, collect_, exceptions_,
        address_count_, domain_count_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

void MainWindow::Layout() {
  if (addresses_ == nullptr) return;  // not created yet
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int dpi = DpiOf(hwnd_);
  const window::ComponentPlaces places = window::PlaceComponents(
      {MulDiv(client.right, 96, dpi), MulDiv(client.bottom, 96, dpi)});
  Place(addresses_->hwnd(), places.addresses, dpi);
  Place(domains_->hwnd(), places.domains, dpi);
  Place(load_, places.load, dpi);
  Place(collect_, places.collect, dpi);
  Place(exceptions_, places.exceptions, dpi);
  Place(address_count_, places.address_count, dpi);
  Place(domain_count_, places.domain_count, dpi);
  addresses_->FitColumn();
  domains_->FitColumn();
}

}  // namespace win32
