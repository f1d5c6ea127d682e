#ifndef DOMAINSAMMLER_WIN32_MAIN_WINDOW_H_
#define DOMAINSAMMLER_WIN32_MAIN_WINDOW_H_

#include <windows.h>
#include <shellapi.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "win32/background_work.h"
#include "win32/list_view.h"
#include "window/window_lists.h"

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
};

// The main window "Form1" on the Win32 API: the address list (ListBox1),
// the collected domains (ListBox2), "laden" (Button1), "Button2" and the
// exceptions field (ausnahmen). Loading, collecting, saving and copying run
// off the window's thread; while one runs, the lists are only read, and
// commands given meanwhile are dropped.
class MainWindow {
 public:
  // Creates the window, hidden, where the design puts it on this screen.
  MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  HWND hwnd() const { return hwnd_; }
  const window::WindowLists& lists() const { return lists_; }

  // Loads `file_name` (UTF-8) as "laden" would, once the message loop
  // runs: for a file named on the command line, or dropped.
  void LoadSoon(std::string file_name);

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
  void OnClose();

  // "laden": replaces the address list by the lines of a chosen file.
  void LoadAddressFile();
  // "Button2": collects the new domains, then saves all of them.
  void CollectAndSave();
  void LoadFile(const std::string& file_name);
  void PasteAddresses();
  void CopyRows(const ListView& view);
  void ShowContextMenu(ListView& view, LPARAM at);

  // Runs `work` off the window's thread (see BackgroundWork), then, unless
  // it was stopped, applies it and shows `changed` anew; false when it was
  // stopped.
  bool RunListWork(const char* label, window::ProgressUnit unit,
                   const window::ListWork& work, ListView* changed = nullptr);
  // Runs `command` unless work is under way, showing what fails.
  void RunCommand(const std::function<void()>& command);

  void Layout();
  void ApplyFont();
  void ShowCounts();
  ListView* ViewOf(HWND control);

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HACCEL accelerators_ = nullptr;
  window::WindowLists lists_;
  std::unique_ptr<ListView> addresses_;
  std::unique_ptr<ListView> domains_;
  HWND load_ = nullptr;
  HWND collect_ = nullptr;
  HWND exceptions_ = nullptr;
  HWND address_count_ = nullptr;
  HWND domain_count_ = nullptr;
  HWND tooltip_ = nullptr;
  std::string open_choice_;
  std::string save_choice_;
  std::deque<std::string> to_load_;
  BackgroundWork* running_ = nullptr;  // the work under way, if any
  bool close_requested_ = false;
};

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_MAIN_WINDOW_H_
