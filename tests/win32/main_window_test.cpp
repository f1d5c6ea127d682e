#include "win32/main_window.h"

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/internal/base/big_memory_windows.h"
#include "core/utf16.h"
#include "tests/support/desktop_locale.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"
#include "win32/dialog_answers.h"
#include "win32/single_instance.h"

// Drives the real Win32 window through its controls' messages, as the
// system sends them when a user clicks and types; the file dialogs and
// failure boxes are answered through their seams.
namespace win32 {
namespace {

using test::Entries;
using test::Lines;

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)),
                    L'\0');
  GetWindowTextW(control, text.data(), static_cast<int>(text.size() + 1));
  return text;
}

// Dispatches the thread's messages until `done` holds; a limit, not a
// pace, ends the wait after two minutes with a failure naming `awaited`.
bool PumpUntil(const char* awaited, const std::function<bool()>& done) {
  const ULONGLONG until = GetTickCount64() + 120'000;
  MSG message;
  while (!done()) {
    if (GetTickCount64() > until) {
      ADD_FAILURE() << "waited two minutes for " << awaited;
      return false;
    }
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

// Holds Ctrl down for the thread, as GetKeyState() then reports.
class CtrlHeld {
 public:
  CtrlHeld() { Set(0x80); }
  ~CtrlHeld() { Set(0); }

 private:
  static void Set(BYTE state) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = state;
    SetKeyboardState(keys);
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AnswerFileDialogsWith([this](FileDialogKind kind) {
      std::optional<window::FileChoice> answer;
      auto& answers =
          kind == FileDialogKind::kOpen ? open_answers_ : save_answers_;
      if (!answers.empty()) {
        answer = window::FileChoice{answers.front(), save_filter_};
        answers.erase(answers.begin());
      }
      ++(kind == FileDialogKind::kOpen ? opened_ : saved_);
      return answer;
    });
    AnswerFailureBoxesWith(
        [this](const std::wstring& text) { boxes_.push_back(text); });
    AnswerQuestionsWith([this](const std::wstring& question) {
      questions_.push_back(question);
      const bool yes = !yes_answers_.empty() && yes_answers_.front();
      if (!yes_answers_.empty()) yes_answers_.erase(yes_answers_.begin());
      return yes;
    });
    window_.emplace();
    ShowWindow(window_->hwnd(), SW_SHOW);
  }

  void TearDown() override {
    window_.reset();
    AnswerFileDialogsWith({});
    AnswerFailureBoxesWith({});
    AnswerQuestionsWith({});
    window::WorkState::SetDialogDelay(std::chrono::milliseconds(1000));
    // Taken out again: the closed window asked to end the program.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  HWND Control(int id) const { return GetDlgItem(window_->hwnd(), id); }
  void Click(int id) { SendMessageW(Control(id), BM_CLICK, 0, 0); }

  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    test::WriteBytes(path, bytes);
    return path;
  }

  void Load(const std::string& path) {
    open_answers_.push_back(path);
    Click(kLoadId);
  }

  void CollectAndSave(const std::string& path) {
    save_answers_.push_back(path);
    Click(kCollectId);
  }

  // The rows a list view shows, asked for as the system asks for them.
  std::vector<std::wstring> Rows(int id) const {
    const HWND view = Control(id);
    std::vector<std::wstring> rows;
    for (int row = 0; row < ListView_GetItemCount(view); ++row) {
      wchar_t text[512] = {};
      ListView_GetItemText(view, row, 0, text, 512);
      rows.emplace_back(text);
    }
    return rows;
  }

  // Runs `command`, which waits on a pipe until stopped, with its progress
  // dialog shown at once and `act` called every 10 ms meanwhile.
  void RunWhile(const char* what, TIMERPROC act,
                const std::function<void()>& command) {
    window::WorkState::SetDialogDelay(std::chrono::milliseconds(0));
    // A command that nothing stops would never return: past a limit, the
    // program ends and says why.
    static TIMERPROC acting;
    static ULONGLONG until;
    static const char* awaited;
    acting = act;
    until = GetTickCount64() + 120'000;
    awaited = what;
    const UINT_PTR timer =
        SetTimer(nullptr, 0, 10, [](HWND hwnd, UINT, UINT_PTR id, DWORD time) {
          if (GetTickCount64() > until) {
            std::fprintf(stderr, "waited two minutes for %s\n", awaited);
            std::_Exit(1);
          }
          acting(hwnd, WM_TIMER, id, time);
        });
    command();
    KillTimer(nullptr, timer);
  }

  // A pipe that no program writes to or reads from, as `access` says.
  std::string SilentPipe(DWORD access) {
    const std::wstring name = L"\\\\.\\pipe\\domainsammler-test-" +
                              std::to_wstring(GetCurrentProcessId());
    pipe_server_ =
        CreateNamedPipeW(name.c_str(), access, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                         4096, 4096, 0, nullptr);
    EXPECT_NE(pipe_server_, INVALID_HANDLE_VALUE);
    return core::Narrow(name);
  }

  // Loads a pipe that no program writes to, which loads until stopped.
  void LoadSilentPipeWhile(TIMERPROC act) {
    const std::string pipe = SilentPipe(PIPE_ACCESS_OUTBOUND);
    RunWhile("the pipe's load to end", act, [&] { Load(pipe); });
    CloseHandle(pipe_server_);
  }

  // Collects domains enough to fill a pipe, and saves them to one that no
  // program reads, which waits until stopped.
  void SaveToSilentPipeWhile(TIMERPROC act) {
    std::string addresses;
    for (int i = 0; i < 20000; ++i) {
      addresses += "a@d" + std::to_string(i) + ".de\r\n";
    }
    Load(File("viele.txt", addresses));
    const std::string pipe = SilentPipe(PIPE_ACCESS_INBOUND);
    RunWhile("the pipe's save to end", act, [&] { CollectAndSave(pipe); });
    CloseHandle(pipe_server_);
  }

  // A key pressed in the control `id`, as the message loop hands it on.
  void Key(int id, WPARAM key) {
    MSG message{Control(id), WM_KEYDOWN, key, 0, 0, {}};
    if (!window_->PreTranslate(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  test::TempDir dir_;
  std::optional<MainWindow> window_;
  std::vector<std::string> open_answers_;
  std::vector<std::string> save_answers_;
  std::size_t save_filter_ = 0;  // the filter the save dialog's answers take
  int opened_ = 0;
  int saved_ = 0;
  std::vector<std::wstring> boxes_;
  std::vector<std::wstring> questions_;
  std::vector<bool> yes_answers_;  // to the next questions; "Nein" after
  HANDLE pipe_server_ = nullptr;
};

TEST_F(MainWindowTest, FreshWindowShowsEmptyListsAndDefaults) {
  EXPECT_EQ(TextOf(window_->hwnd()), L"Form1");
  EXPECT_EQ(TextOf(Control(kLoadId)), L"laden");
  EXPECT_EQ(TextOf(Control(kCollectId)), L"Button2");
  EXPECT_EQ(TextOf(Control(kExceptionsId)), L"example.com gmx.de web.de");
  EXPECT_EQ(TextOf(Control(kAddressCountId)), L"0 Adressen");
  EXPECT_EQ(TextOf(Control(kDomainCountId)), L"0 Domains");
  EXPECT_EQ(ListView_GetItemCount(Control(kAddressesId)), 0);
  EXPECT_EQ(ListView_GetItemCount(Control(kDomainsId)), 0);
}

// At 96 pixels per inch and the designed client size, everything stands
// where the design puts it; the window cannot shrink below its least size.
TEST_F(MainWindowTest, DesignedSizeKeepsDesignedPlaces) {
  if (GetDpiForWindow(window_->hwnd()) != 96) GTEST_SKIP() << "not 96 dpi";
  RECT frame{};
  RECT client{};
  GetWindowRect(window_->hwnd(), &frame);
  GetClientRect(window_->hwnd(), &client);
  SetWindowPos(window_->hwnd(), nullptr, 0, 0,
               1286 + (frame.right - frame.left) - client.right,
               627 + (frame.bottom - frame.top) - client.bottom,
               SWP_NOMOVE | SWP_NOZORDER);
  const auto place = [this](int id) {
    RECT at{};
    GetWindowRect(Control(id), &at);
    MapWindowPoints(nullptr, window_->hwnd(), reinterpret_cast<POINT*>(&at), 2);
    return std::vector<LONG>{at.left, at.top, at.right - at.left,
                             at.bottom - at.top};
  };
  GetClientRect(window_->hwnd(), &client);
  ASSERT_EQ(client.right, 1286);
  EXPECT_EQ(place(kAddressesId), (std::vector<LONG>{0, 0, 241, client.bottom}));
  EXPECT_EQ(place(kDomainsId), (std::vector<LONG>{241, 0, 375, client.bottom}));
  EXPECT_EQ(place(kLoadId), (std::vector<LONG>{630, 25, 75, 25}));
  EXPECT_EQ(place(kCollectId), (std::vector<LONG>{635, 55, 75, 25}));
  EXPECT_EQ(place(kExceptionsId), (std::vector<LONG>{660, 105, 521, 21}));

  SetWindowPos(window_->hwnd(), nullptr, 0, 0, 100, 100,
               SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(window_->hwnd(), &client);
  EXPECT_GE(client.right, 572);
  EXPECT_GE(client.bottom, 160);
}

// A system out of memory refuses the commit of a big array: "Button2" says
// "Zu wenig Arbeitsspeicher" and both lists stay, where a fault on touch
// would have ended the program.
TEST_F(MainWindowTest, RefusedCommitSaysOutOfMemoryAndKeepsTheLists) {
  Load(File("alt.txt", "a@alt.de\r\n"));
  CollectAndSave(dir_.File("alt-domains.txt"));
  std::string many;
  for (int i = 0; i < 300000; ++i) {
    many += "a@firma" + std::to_string(i) + ".de\r\n";
  }
  Load(File("viele.txt", many));
  EXPECT_EQ(TextOf(Control(kAddressCountId)), L"300.000 Adressen");
  const core::internal::VirtualAllocCall commit =
      core::internal::BigMemoryCommit();
  core::internal::BigMemoryCommit() = [](LPVOID, SIZE_T, DWORD,
                                         DWORD) -> LPVOID {
    SetLastError(ERROR_COMMITMENT_LIMIT);
    return nullptr;
  };
  CollectAndSave(dir_.File("domains.txt"));
  core::internal::BigMemoryCommit() = commit;
  EXPECT_EQ(boxes_, std::vector<std::wstring>{L"Zu wenig Arbeitsspeicher."});
  EXPECT_EQ(TextOf(Control(kAddressCountId)), L"300.000 Adressen");
  EXPECT_EQ(Rows(kDomainsId).front(), L"alt.de");
}

// A workbook's rows, their cells joined by tabs, show the tabs as blanks
// to the next stop of eight characters, never as boxes.
TEST_F(MainWindowTest, TabsOfARowShowAsBlanks) {
  Load(File("kunden.txt",
            "Name\tE-Mail\r\nJ\xC3\xB6rg Wei\xC3\x9F\tj@firma.de\r\n"));
  EXPECT_EQ(Rows(kAddressesId),
            (std::vector<std::wstring>{L"Name    E-Mail",
                                       L"Jörg Weiß       j@firma.de"}));
}

TEST_F(MainWindowTest, LoadCollectAndSaveWithExceptions) {
  Load(File("Kundenliste Müller.txt",
            "J\xC3\xBCrgen <j@Firma.de>\r\nb@gmx.de\r\nc@m\xFCller.de\r\n"
            "keine Adresse\r\n"));
  EXPECT_EQ(Rows(kAddressesId),
            (std::vector<std::wstring>{L"Jürgen <j@Firma.de>", L"b@gmx.de",
                                       L"c@müller.de", L"keine Adresse"}));
  EXPECT_EQ(TextOf(Control(kAddressCountId)), L"4 Adressen");
  SetWindowTextW(Control(kExceptionsId), L"gmx.de");
  const std::string saved = dir_.File("Domänen.txt");
  CollectAndSave(saved);
  EXPECT_EQ(Rows(kDomainsId),
            (std::vector<std::wstring>{L"firma.de>", L"müller.de"}));
  EXPECT_EQ(TextOf(Control(kDomainCountId)), L"2 Domains");
  EXPECT_EQ(test::ReadBytes(saved),
            "firma.de>\r\nm\xFC"
            "ller.de\r\n");
  EXPECT_TRUE(boxes_.empty());
}

// A second file replaces the addresses and adds its domains to those
// collected; a cancelled dialog changes nothing.
TEST_F(MainWindowTest, SecondFileMergesAndCancelsChangeNothing) {
  Load(File("a.txt", "a@eins.de\n"));
  CollectAndSave(dir_.File("d.txt"));
  Load(File("b.txt", "b@zwei.de\n"));
  Click(kCollectId);  // the save dialog cancelled
  EXPECT_EQ(saved_, 2);
  EXPECT_EQ(Entries(window_->lists().addresses()), Lines{"b@zwei.de"});
  EXPECT_EQ(Entries(window_->lists().domains()), (Lines{"eins.de", "zwei.de"}));
  Click(kLoadId);  // the open dialog cancelled
  EXPECT_EQ(Entries(window_->lists().addresses()), Lines{"b@zwei.de"});
  CollectAndSave(dir_.File("d.txt"));
  EXPECT_EQ(test::ReadBytes(dir_.File("d.txt")), "eins.de\r\nzwei.de\r\n");
}

TEST_F(MainWindowTest, FailuresShowBoxesAndListsStay) {
  Load(File("a.txt", "a@neu.org\n"));
  const std::string missing = dir_.File("fehlt.txt");
  Load(missing);
  const std::string nowhere = dir_.File("fehlt\\d.txt");
  CollectAndSave(nowhere);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0], core::Widen(test::MissingFileMessage(missing) + "."));
  EXPECT_EQ(boxes_[1], core::Widen("Datei " + nowhere +
                                   " kann nicht erstellt werden: Der Ordner " +
                                   dir_.File("fehlt") + " existiert nicht."));
  EXPECT_EQ(Entries(window_->lists().addresses()), Lines{"a@neu.org"});
  EXPECT_EQ(Entries(window_->lists().domains()), Lines{"neu.org"});
}

// Strg+A and Strg+C put the rows on the clipboard as Windows text, one a
// line; Strg+V in the address list replaces it with the clipboard's text,
// and in the domains does nothing.
TEST_F(MainWindowTest, CopyAndPasteGoThroughTheClipboard) {
  Load(File("a.txt",
            "a@b.de\nGr\xFC\xDF"
            "e <c@d.de>\n"));
  SetFocus(Control(kAddressesId));
  {
    const CtrlHeld ctrl;
    Key(kAddressesId, 'A');
    Key(kAddressesId, 'C');
  }
  ASSERT_TRUE(OpenClipboard(window_->hwnd()));
  const HANDLE copied = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(copied))),
            L"a@b.de\r\nGrüße <c@d.de>");
  GlobalUnlock(copied);
  EmptyClipboard();
  const std::wstring pasted = L"x@ä.de\r\ny@z.de\r\n";
  const HGLOBAL memory =
      GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(memory), pasted.c_str(),
              (pasted.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  {
    const CtrlHeld ctrl;
    Key(kAddressesId, 'V');
  }
  EXPECT_EQ(Entries(window_->lists().addresses()),
            (Lines{"x@\xC3\xA4.de", "y@z.de"}));
  EXPECT_EQ(TextOf(Control(kAddressCountId)), L"2 Adressen");
  // The domains take no paste.
  Load(File("b.txt", "a@b.de\n"));
  {
    const CtrlHeld ctrl;
    Key(kDomainsId, 'V');
  }
  EXPECT_EQ(Entries(window_->lists().addresses()), Lines{"a@b.de"});
}

// Strg+O and Enter on a focused button run the commands; typed letters
// find rows.
TEST_F(MainWindowTest, KeysRunCommandsAndFindRows) {
  open_answers_.push_back(File("a.txt", "z@zeta.de\nb@beta.de\nm@mu.de\n"));
  {
    const CtrlHeld ctrl;
    Key(kAddressesId, 'O');
  }
  EXPECT_EQ(opened_, 1);
  SetFocus(Control(kCollectId));
  Key(kCollectId, VK_RETURN);
  EXPECT_EQ(saved_, 1);
  EXPECT_EQ(Entries(window_->lists().domains()),
            (Lines{"beta.de", "mu.de", "zeta.de"}));
  LVFINDINFOW find{};
  find.flags = LVFI_STRING | LVFI_PARTIAL;
  find.psz = L"M";
  EXPECT_EQ(ListView_FindItem(Control(kDomainsId), -1, &find), 1);
  find.psz = L"q";
  EXPECT_EQ(ListView_FindItem(Control(kDomainsId), -1, &find), -1);
}

// Dropped files load together as "laden" would; a folder is named in a box.
TEST_F(MainWindowTest, DroppedFilesLoad) {
  const auto drop = [this](const std::vector<std::string>& paths) {
    std::wstring names;
    for (const std::string& path : paths) names += core::Widen(path) + L'\0';
    const HGLOBAL memory = GlobalAlloc(
        GHND, sizeof(DROPFILES) + (names.size() + 1) * sizeof(wchar_t));
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(files + 1, names.c_str(), (names.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    PostMessageW(window_->hwnd(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(memory), 0);
  };
  const std::string folder = test::Utf8(dir_.path());
  drop({folder});
  drop({File("a.txt", "a@b.de\n"), File("b.txt", "c@d.de\n")});
  EXPECT_TRUE(PumpUntil("the dropped files to load", [this] {
    return window_->lists().addresses().Count() > 0;
  }));
  EXPECT_EQ(Entries(window_->lists().addresses()), (Lines{"a@b.de", "c@d.de"}));
  EXPECT_EQ(boxes_,
            std::vector<std::wstring>{core::Widen(folder) +
                                      L" ist ein Ordner, keine Datei."});
}

// A later start of the program hands its files to this window.
TEST_F(MainWindowTest, LaterStartHandsItsFilesOver) {
  EXPECT_TRUE(
      HandToOpenWindow({File("a.txt", "a@b.de\n"), File("b.txt", "c@d.de\n")}));
  EXPECT_TRUE(PumpUntil("the handed files to load", [this] {
    return window_->lists().addresses().Count() > 0;
  }));
  EXPECT_EQ(Entries(window_->lists().addresses()), (Lines{"a@b.de", "c@d.de"}));
}

// Later starts of the program, three at the same moment as Explorer makes
// them for files opened together, hand their files to the session's window
// and end; the window loads them as one list.
TEST_F(MainWindowTest, StartsAtOneMomentHandTheirFilesToOneWindow) {
  const SingleInstance instance;
  ASSERT_FALSE(instance.another_runs());
  const std::vector<std::string> files = {File("a.txt", "a@b.de\n"),
                                          File("b.txt", "c@d.de\n"),
                                          File("c.txt", "e@f.de\n")};
  std::vector<PROCESS_INFORMATION> starts;
  for (const std::string& file : files) {
    std::wstring command_line =
        L"\"" DOMAINSAMMLER_GUI L"\" \"" + core::WidenName(file) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr,
                               FALSE, 0, nullptr, nullptr, &startup, &started));
    CloseHandle(started.hThread);
    starts.push_back(started);
  }
  // Each waits for this window's answer, which comes as it pumps.
  EXPECT_TRUE(PumpUntil("the starts to end", [&] {
    for (const PROCESS_INFORMATION& start : starts) {
      if (WaitForSingleObject(start.hProcess, 0) != WAIT_OBJECT_0) return false;
    }
    return true;
  }));
  for (const PROCESS_INFORMATION& start : starts) {
    DWORD code = 1;
    GetExitCodeProcess(start.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(start.hProcess);
  }
  EXPECT_TRUE(PumpUntil("the handed files to load", [this] {
    return window_->lists().addresses().Count() == 3;
  }));
  Lines rows = Entries(window_->lists().addresses());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (Lines{"a@b.de", "c@d.de", "e@f.de"}));
}

// Saving onto the file the addresses came from asks once more, naming it
// so; "Nein" opens the dialog again.
TEST_F(MainWindowTest, SaveOntoTheLoadedAddressFileAsksAgain) {
  const std::string addresses = File("a.txt", "a@firma.de\r\n");
  Load(addresses);
  CollectAndSave(addresses);  // "Nein", then the dialog cancelled
  EXPECT_EQ(saved_, 2);
  EXPECT_EQ(questions_,
            std::vector<std::wstring>{
                L"Datei " + core::Widen(addresses) +
                L" ist die geladene Adressdatei.\nMöchten Sie sie durch die "
                L"Domains ersetzen?"});
  EXPECT_EQ(test::ReadBytes(addresses), "a@firma.de\r\n");
  yes_answers_ = {true};
  CollectAndSave(addresses);
  EXPECT_EQ(test::ReadBytes(addresses), "firma.de\r\n");
}

// The system's save dialog asks before it replaces a file, also one named
// by the extension that the spreadsheet filter adds; "Nein" keeps the file
// and the dialog.
TEST_F(MainWindowTest, SaveDialogAsksBeforeItReplacesAFile) {
  Load(File("a.txt", "a@firma.de\n"));
  const std::string existing = File("domains.csv", "alt\r\n");
  AnswerFileDialogsWith({});
  // What the user does in the dialog and its boxes, one step a tick.
  static struct Steps {
    std::wstring typed;
    std::string existing;
    int step = 0;
    std::vector<std::wstring> asked;
    bool stayed = false;
    std::string kept;
  } steps;
  steps = {core::WidenName(dir_.File("domains")), existing};
  RunWhile(
      "the save dialog's steps",
      [](HWND, UINT, UINT_PTR, DWORD) {
        // A box of this thread's that asks, else its save dialog.
        HWND found = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) {
              if (!IsWindowVisible(window)) return TRUE;
              const bool box = GetDlgItem(window, IDNO) != nullptr;
              if (box || GetDlgItem(window, cmb1) != nullptr) {
                *reinterpret_cast<HWND*>(found) = window;
              }
              return box ? FALSE : TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (found == nullptr) return;
        const bool box = GetDlgItem(found, IDNO) != nullptr;
        if (!box && (steps.step == 0 || steps.step == 2)) {
          // The filter chosen as the user chooses it, and seen chosen a
          // tick later, once the dialog has set itself up.
          const HWND filters = GetDlgItem(found, cmb1);
          if (SendMessageW(filters, CB_GETCURSEL, 0, 0) != 1) {
            SendMessageW(filters, WM_KEYDOWN, VK_DOWN, 0);
            return;
          }
          if (steps.step == 2) {
            steps.stayed = true;
            steps.kept = test::ReadBytes(steps.existing);
          }
          SetWindowTextW(GetDlgItem(found, cmb13), steps.typed.c_str());
          PostMessageW(found, WM_COMMAND, IDOK, 0);
          ++steps.step;
        } else if (box && (steps.step == 1 || steps.step == 3)) {
          steps.asked.push_back(TextOf(GetDlgItem(found, 0xFFFF)));
          PostMessageW(found, WM_COMMAND, steps.step == 1 ? IDNO : IDYES, 0);
          ++steps.step;
        }
      },
      [this] { Click(kCollectId); });
  EXPECT_EQ(steps.step, 4);
  ASSERT_EQ(steps.asked.size(), 2u);
  EXPECT_TRUE(steps.stayed);
  EXPECT_EQ(steps.kept, "alt\r\n");
  EXPECT_EQ(test::ReadBytes(existing),
            "\xEF\xBB\xBF"
            "Domain;Anzahl\r\nfirma.de;1\r\n");
}

// The exceptions field takes a pasted list as long as the command line's.
TEST_F(MainWindowTest, ExceptionsFieldTakesLongLists) {
  std::wstring exceptions;
  while (exceptions.size() < 100'000) exceptions += L"firma.de ";
  SetWindowTextW(Control(kExceptionsId), L"");
  SendMessageW(Control(kExceptionsId), EM_REPLACESEL, FALSE,
               reinterpret_cast<LPARAM>(exceptions.c_str()));
  EXPECT_EQ(TextOf(Control(kExceptionsId)), exceptions);
}

// The check boxes start off, below the field, with tooltips and Alt keys.
TEST_F(MainWindowTest, CheckBoxesStartOffAndTakeAltKeys) {
  for (const auto& [id, text] :
       {std::pair{kAddressModeId, L"&Adressen erkennen"},
        std::pair{kFreeMailId, L"&Freemail auslassen"},
        std::pair{kGroupId, L"&Subdomains zusammenfassen"}}) {
    EXPECT_EQ(TextOf(Control(id)), text);
    EXPECT_EQ(IsDlgButtonChecked(window_->hwnd(), id), BST_UNCHECKED);
    RECT box{};
    RECT field{};
    GetWindowRect(Control(id), &box);
    GetWindowRect(Control(kExceptionsId), &field);
    EXPECT_GT(box.top, field.bottom);
    EXPECT_EQ(box.left, field.left);
  }
  SetFocus(Control(kExceptionsId));
  for (const auto& [id, key] :
       {std::pair{kAddressModeId, L'a'}, std::pair{kFreeMailId, L'f'},
        std::pair{kGroupId, L's'}}) {
    MSG alt{Control(kExceptionsId), WM_SYSCHAR, key, LPARAM{1} << 29, 0, {}};
    if (!window_->PreTranslate(alt)) DispatchMessageW(&alt);
    EXPECT_EQ(IsDlgButtonChecked(window_->hwnd(), id), BST_CHECKED) << id;
  }
}

// An Outlook-shaped export in address mode: every address once a line, the
// counts in the second column, and a CSV with them, named .csv.
TEST_F(MainWindowTest, AddressModeCountsAndSavesForSpreadsheets) {
  Load(File("kontakte.csv",
            "\"Vorname\";\"E-Mail-Adresse\";\"Anzeigename\"\r\n"
            "\"Max\";\"max@firma.de\";\"Max (max@firma.de)\"\r\n"
            "\"J\xFCrgen\";\"j@M\xDCLLER.de\";\"\"\r\n"
            "\"Eva\";\"eva@firma.de\";\"eva@gmx.net\"\r\n"));
  Click(kAddressModeId);
  Click(kFreeMailId);
  const std::string saved = dir_.File("domains.csv");
  save_filter_ = 1;
  CollectAndSave(saved);
  EXPECT_EQ(Rows(kDomainsId),
            (std::vector<std::wstring>{L"firma.de", L"müller.de"}));
  wchar_t count[32] = {};
  ListView_GetItemText(Control(kDomainsId), 0, 1, count, 32);
  EXPECT_STREQ(count, L"2");
  EXPECT_EQ(test::ReadBytes(saved),
            "\xEF\xBB\xBF"
            "Domain;Anzahl\r\nfirma.de;2\r\nm\xC3\xBCller.de;1\r\n");
  EXPECT_TRUE(boxes_.empty());
}

// Grouped, a company's host names give one row with their addresses' count.
TEST_F(MainWindowTest, SubdomainsAreGroupedWithTheirCountsSummed) {
  Load(File("a.txt",
            "a@vertrieb.firma.de\r\nb@mail.firma.de\r\n"
            "c@kunde.firma.co.uk\r\n"));
  Click(kAddressModeId);
  Click(kGroupId);
  const std::string saved = dir_.File("firmen.csv");
  save_filter_ = 1;
  CollectAndSave(saved);
  EXPECT_EQ(Rows(kDomainsId),
            (std::vector<std::wstring>{L"firma.co.uk", L"firma.de"}));
  EXPECT_EQ(test::ReadBytes(saved),
            "\xEF\xBB\xBF"
            "Domain;Anzahl\r\nfirma.co.uk;1\r\nfirma.de;2\r\n");
}

// A UTF-16 file loaded without address mode: the box offers to load it
// again with "Adressen erkennen", which ticks the box and reads its text.
TEST_F(MainWindowTest, Utf16FileIsNamedOrRead) {
  const std::string path = File("unicode.txt", std::string("\xFF\xFE"
                                                           "a\0@\0b\0.\0d\0e\0",
                                                           14));
  yes_answers_ = {true};
  Load(path);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], L"Datei " + core::Widen(path) +
                               L" ist in UTF-16 (Unicode) gespeichert; mit "
                               L"„Adressen erkennen“ wird sie gelesen.");
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(IsDlgButtonChecked(window_->hwnd(), kAddressModeId), BST_CHECKED);
  EXPECT_EQ(Rows(kAddressesId), std::vector<std::wstring>{L"a@b.de"});
}

// Long work runs while the window answers: a progress dialog shows, and
// "Abbrechen" stops the work and leaves the list as it was. A pipe that no
// program writes to loads until stopped.
TEST_F(MainWindowTest, StoppedLoadKeepsAddressList) {
  Load(File("a.txt", "a@b.de\n"));
  static std::wstring progress_title;
  progress_title.clear();
  LoadSilentPipeWhile([](HWND, UINT, UINT_PTR, DWORD) {
    const HWND dialog = FindWindowW(L"DomainsammlerProgress", nullptr);
    if (dialog == nullptr || !progress_title.empty()) return;
    progress_title = TextOf(dialog);
    SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(progress_title, L"Adressdatei wird geladen");
  EXPECT_EQ(Entries(window_->lists().addresses()), Lines{"a@b.de"});
  EXPECT_TRUE(boxes_.empty());
}

// Closing the window while work runs stops the work; the window goes once
// it has ended, and the list is as it was.
TEST_F(MainWindowTest, ClosingDuringWorkStopsIt) {
  Load(File("a.txt", "a@b.de\n"));
  static HWND to_close = nullptr;
  to_close = window_->hwnd();
  LoadSilentPipeWhile([](HWND, UINT, UINT_PTR, DWORD) {
    if (FindWindowW(L"DomainsammlerProgress", nullptr) != nullptr) {
      PostMessageW(to_close, WM_CLOSE, 0, 0);
    }
  });
  EXPECT_TRUE(PumpUntil("the window to close",
                        [this] { return !IsWindow(window_->hwnd()); }));
  EXPECT_EQ(Entries(window_->lists().addresses()), Lines{"a@b.de"});
}

// The progress dialog of the save, once it shows.
HWND SaveDialog() {
  const HWND dialog = FindWindowW(L"DomainsammlerProgress", nullptr);
  return dialog != nullptr && TextOf(dialog) == L"Domains werden gespeichert"
             ? dialog
             : nullptr;
}

// "Abbrechen" ends a save that waits on a pipe nobody reads; nothing is
// reported, and the lists stay.
TEST_F(MainWindowTest, StoppedSaveToAStalledPipeEnds) {
  SaveToSilentPipeWhile([](HWND, UINT, UINT_PTR, DWORD) {
    if (const HWND dialog = SaveDialog()) {
      SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    }
  });
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(window_->lists().domains().Count(), 20000u);
}

// When the session ends during a save, Windows is asked to wait; once it
// ends the session all the same, the window answers only after the save
// has let go, stopped where it cannot finish.
TEST_F(MainWindowTest, SessionEndDuringSaveEndsItFirst) {
  static HWND main_window;
  static LRESULT query_answer;
  static bool session_ended;
  main_window = window_->hwnd();
  query_answer = TRUE;
  session_ended = false;
  SaveToSilentPipeWhile([](HWND, UINT, UINT_PTR, DWORD) {
    // Once: the window handles messages while the save ends.
    if (session_ended || SaveDialog() == nullptr) return;
    session_ended = true;
    query_answer = SendMessageW(main_window, WM_QUERYENDSESSION, 0, 0);
    SendMessageW(main_window, WM_ENDSESSION, TRUE, 0);
  });
  EXPECT_TRUE(session_ended);
  EXPECT_EQ(query_answer, FALSE);
  EXPECT_EQ(SendMessageW(main_window, WM_QUERYENDSESSION, 0, 0), TRUE);
}

}  // namespace
}  // namespace win32

int main(int argc, char** argv) {
  if (!test::AdoptDesktopLocale()) return 1;
  testing::InitGoogleTest(&argc, argv);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  return RUN_ALL_TESTS();
}
