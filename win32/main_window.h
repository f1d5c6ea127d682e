#ifndef DOMAINSAMMLER_WIN32_MAIN_WINDOW_H_
#define DOMAINSAMMLER_WIN32_MAIN_WINDOW_H_

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32/background_work.h"
#include "win32/list_view.h"
#include "window/commands.h"
#include "window/list_menu.h"

namespace win32 {

// The identifiers of the window's controls.
enum ControlId : int {
  kAddressesId = 101,  // ListBox1
  kDomainsId,          // ListBox2
  kLoadId,             // Button1, "laden"
  kCollectId,          // Button2
  kExceptionsId,       // ausnahmen
  kAddressCountId,
  kDomainCountId,
  kAddressModeId,  // "Adressen erkennen"
  kFreeMailId,     // "Freemail auslassen"
  kGroupId,        // "Subdomains zusammenfassen"
};

// The main window "Form1" on the Win32 API: the address list (ListBox1),
// the collected domains (ListBox2), "laden" (Button1), "Button2" and the
// exceptions field (ausnahmen). It draws them and hands their commands to
// window::Commands, which decides what they do.
class MainWindow : private window::WindowPort {
 public:
  // Creates the window, hidden, where the design puts it on this screen.
  MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() override;

  HWND hwnd() const { return hwnd_; }
  const window::WindowLists& lists() const { return commands_.lists(); }

  // Loads `file_names` (UTF-8) together, as "laden" would, once the message
  // loop runs: for dropped files.
  void LoadSoon(std::vector<std::string> file_names);
  // Like LoadSoon(), for files named at start or handed over by another
  // start of the program, which join those that came with them
  // (window::Commands::HandOver()).
  void HandOverSoon(std::vector<std::string> file_names);

  // Takes what the window's keys do before the message is dispatched:
  // Strg+O, Strg+S, Tab between the controls, Enter on a focused button.
  // True when `message` was taken.
  bool PreTranslate(MSG& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM w,
                                     LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void CreateControls();
  void OnCommand(int id);
  LRESULT OnNotify(const NMHDR& header);
  void OnDrop(HDROP drop);
  bool OnActivate(WPARAM w);
  bool OnHandOver(const COPYDATASTRUCT& data);
  void ShowContextMenu(ListView& view, LPARAM at);
  window::ListKind KindOf(const ListView& view) const;
  void RunListCommand(ListView& view, window::ListCommand command);
  void CopyRows(const ListView& view);

  // window::WindowPort:
  std::optional<window::FileChoice> ChooseFile(
      const window::FileQuestion& question) override;
  void ShowFailure(const core::Failure& failure) override;
  bool Confirm(const std::string& question) override;
  bool Offer(const std::string& text, const std::string& action) override;
  void TickAddressMode() override;
  void ListChanging(window::ListId) override {}
  void ListChanged(window::ListId list) override;
  std::string ExceptionsText() override;
  std::optional<std::string> ClipboardText() override;
  std::function<void()> PrepareClipboard(std::string text) override;
  void RunWaitingSoon() override;
  void HideWindow() override;
  void CloseWindow() override;

  void Layout();
  void ApplyFont();
  void ShowCounts();
  void OnCheckBox(int id);
  ListView* ViewOf(HWND control);

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HACCEL accelerators_ = nullptr;
  BackgroundWork background_work_;
  window::Commands commands_{*this, background_work_};
  std::unique_ptr<ListView> addresses_;
  std::unique_ptr<ListView> domains_;
  HWND load_ = nullptr;
  HWND collect_ = nullptr;
  HWND exceptions_ = nullptr;
  HWND address_count_ = nullptr;
  HWND domain_count_ = nullptr;
  HWND address_mode_ = nullptr;
  HWND free_mail_ = nullptr;
  HWND group_ = nullptr;
  HWND tooltip_ = nullptr;
  std::wstring exceptions_tip_;  // the tooltip's text, which it reads later
  HWND focus_ = nullptr;  // the control to focus when the window is active
};

// The message a later start of the program sends, with WM_COPYDATA, to the
// window open already: the files to load (see window::HandOverMessage()).
inline constexpr ULONG_PTR kHandOverData = 0x44534D31;  // "DSM1"

// The class of the main window, by which a later start finds it.
inline constexpr wchar_t kMainWindowClass[] = L"DomainsammlerMainWindow";

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_MAIN_WINDOW_H_
