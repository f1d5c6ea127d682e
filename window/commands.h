#ifndef DOMAINSAMMLER_WINDOW_COMMANDS_H_
#define DOMAINSAMMLER_WINDOW_COMMANDS_H_

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/collect_options.h"
#include "core/failure.h"
#include "core/string_list.h"
#include "window/copy_text.h"
#include "window/window_lists.h"
#include "window/work_runner.h"
#include "window/work_state.h"

namespace window {

enum class ListId { kAddresses, kDomains };

// What a file dialog asks: a file, of one of `filters`; the first is
// chosen at first. An empty extension stands for every file; several are
// separated by ";", the first given to a name without one.
struct FileFilter {
  const char* description;  // "alle Dateien"
  const char* extension;    // "csv", "xlsx;ods", or "" for every file
};
struct FileQuestion {
  enum class Kind { kOpen, kSave };
  Kind kind;
  const char* name;  // the dialog's name: "Open", "Save"
  std::vector<FileFilter> filters;
  const std::string& offer;  // the name chosen last time; empty at first
};
// What the user chose: the path as given, and the filter shown then.
struct FileChoice {
  std::string path;
  std::size_t filter = 0;
};

// What the commands need of a window's toolkit: its dialogs, its clipboard,
// and its lists and fields; how it waits for work is a WorkPort. Each
// window implements it; every call comes on the window's thread, unless it
// says otherwise. Texts and paths are UTF-8.
class WindowPort {
 public:
  virtual ~WindowPort() = default;

  // Asks for a file; nullopt when the user cancels. A typed name of a
  // missing file is taken as typed, so that it fails only when it is read.
  // A save dialog adds the chosen filter's extension to a name without one
  // and asks the system's own question before it replaces a file, staying
  // open on "Nein".
  virtual std::optional<FileChoice> ChooseFile(
      const FileQuestion& question) = 0;

  // Asks `question` in a box with "Ja" and "Nein", "Nein" chosen at first;
  // true for "Ja".
  virtual bool Confirm(const std::string& question) = 0;

  // Tells the user of `failure` in a box; returns once it is closed.
  virtual void ShowFailure(const core::Failure& failure) = 0;

  // Offers what `text` tells of in a box with the buttons `action`, chosen
  // at first, and "Abbrechen"; true for `action`.
  virtual bool Offer(const std::string& text, const std::string& action) = 0;
  // Ticks "Adressen erkennen" as the user would, so that
  // Commands::SetAddressMode() follows.
  virtual void TickAddressMode() = 0;

  // Around every change of a list: its view forgets what it showed, then
  // shows the list and its count (Commands::CountText()) anew.
  virtual void ListChanging(ListId list) = 0;
  virtual void ListChanged(ListId list) = 0;

  // The exceptions field's text, as typed.
  virtual std::string ExceptionsText() = 0;

  // The clipboard's text; nullopt when it holds none (a picture, say).
  virtual std::optional<std::string> ClipboardText() = 0;
  // Called on the worker thread: makes of `text` what the toolkit's
  // clipboard takes, and returns what hands it over, on the window's thread.
  virtual std::function<void()> PrepareClipboard(std::string text) = 0;

  // Calls Commands::RunWaiting() once control is back in the event loop.
  virtual void RunWaitingSoon() = 0;

  // Hides the window, which closes once the work under way has ended.
  virtual void HideWindow() = 0;
  // Closes the window, which ends the program.
  virtual void CloseWindow() = 0;
};

// The window's commands, in the same steps on every toolkit: what "laden",
// "Button2", a paste, a copy, a drop, the close button and the end of the
// session do, what their progress dialogs say, and what a failure leaves.
// One command runs at a time; a command given meanwhile is refused, except
// a file to load, which waits for its turn. A step that the user stops
// changes nothing.
class Commands {
 public:
  static constexpr char kSaving[] = "Domains werden gespeichert";
  // How long after a hand-over's load another one still joins it.
  static constexpr std::chrono::milliseconds kJoinHandOvers{300};
  // How long a save may go on when the session ends.
  static constexpr std::chrono::milliseconds kSaveGraceOnSessionEnd{2000};

  using Clock = WorkRunner::Clock;
  Commands(WindowPort& port, WorkPort& work_port,
           Clock clock = std::chrono::steady_clock::now)
      : port_(port), clock_(std::move(clock)), runner_(work_port, clock_) {}
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;

  const WindowLists& lists() const { return lists_; }
  const core::StringList& list(ListId id) const;
  // Entries of this length in `id` may have been cut inside a character.
  std::size_t CutLength(ListId id) const;
  // What the window says beside the lists: "1.234 Adressen".
  std::string CountText(ListId id) const;

  // The check boxes "Adressen erkennen", "Freemail auslassen" and
  // "Subdomains zusammenfassen": how the next collections find, leave out
  // and group domains, and how the next loads read a UTF-16 file.
  const core::CollectOptions& collect_options() const { return options_; }
  void SetAddressMode(bool on) { options_.addresses = on; }
  void SetWithoutFreeMail(bool on) { options_.without_free_mail = on; }
  void SetGrouping(bool on) { options_.group = on; }
  // Whether a command runs, the window waiting for it.
  bool busy() const { return busy_; }
  // Whether work runs in the background, as opposed to a dialog waiting
  // for the user.
  bool working() const { return runner_.work() != nullptr; }
  // Whether that work is a save, which an end of the session must not cut.
  bool saving() const;

  // "laden": replaces the addresses by the lines of a file the user picks.
  void Load();
  // Replaces the addresses by the lines of `file_names`, in this order: for
  // dropped files. While a command runs, they wait for it to end, and files
  // that wait together load together.
  void LoadFiles(std::vector<std::string> file_names);
  // Like LoadFiles(), for files named at start or handed over by another
  // start of the program. Files opened together arrive in several starts at
  // once: a hand-over that comes while the last one waits or loads, or
  // within kJoinHandOvers after its load, joins it, in the order they came.
  void HandOver(std::vector<std::string> file_names);
  // LoadFiles() and HandOver() once control is back in the event loop, so
  // that a drop or another start of the program is answered first.
  void LoadFilesSoon(std::vector<std::string> file_names);
  void HandOverSoon(std::vector<std::string> file_names);
  // Takes the files that wait: hand-overs at once, dropped files once no
  // command runs.
  void RunWaiting();
  // Replaces the addresses by the lines of the clipboard's text.
  void Paste();
  // Puts the rows `rows` of `id` on the clipboard, one a line.
  void Copy(ListId id, std::vector<RowRange> rows);
  // "Button2": adds the new domains of the addresses, then saves all of
  // them to a file the user picks: one a line, or, with the spreadsheet
  // filter, as CSV with their counts. A file the addresses were loaded from
  // is replaced only once the user has said so.
  void CollectAndSave();
  // The close button: true when the window may close now. While work runs,
  // stops it instead, hides the window and closes it once the work has
  // ended; what the work made is dropped, never written.
  bool MayClose();
  // The end of the session, which ends the program: a save under way gets
  // kSaveGraceOnSessionEnd to finish, else it is stopped, which keeps the
  // old file; returns once it has ended (WorkRunner::EndForSession()).
  void EndForSession() { runner_.EndForSession(kSaveGraceOnSessionEnd); }

 private:
  // Files that wait for their turn; whether another start of the program
  // handed them over; whether they came while a command ran.
  struct WaitingFiles {
    std::vector<std::string> names;
    bool handed_over;
    bool waited;
  };

  void Run(const std::function<void()>& command);
  bool LoadNow(const std::vector<std::string>& file_names);
  // Tells what the last load found: damage read around, a text a NUL byte
  // cut short, or no address at all and why.
  void ShowLoadNotes();
  // Offers to load the list's files again with "Adressen erkennen" when one
  // of them was read without it but is a file that it reads otherwise
  // (UTF-16, contact cards, exports, mail, JSON), and does it; whether it
  // did.
  bool OfferReloadWithAddressMode();
  // The first file of the last load that was read as lines but that
  // address mode reads otherwise; nullptr when there is none.
  const WindowLists::FileNotes* ReadOtherwise() const;
  void LoadHandOver();
  // After every command: what a failed or stopped hand-over's load leaves.
  void EndHandOverLoad();
  std::optional<FileChoice> ChooseSaveFile();
  // Runs `work`, then, unless the user stopped it, applies it to `changed`;
  // false when stopped.
  bool RunWork(WorkKind kind, const std::string& label, ProgressUnit unit,
               const ListWork& work,
               std::optional<ListId> changed = std::nullopt);

  WindowPort& port_;
  Clock clock_;
  WindowLists lists_;
  std::string open_choice_;
  std::string save_choice_;
  core::CollectOptions options_;
  WorkRunner runner_;
  std::deque<WaitingFiles> waiting_;
  // The files of the hand-overs that join; how many of them the load under
  // way reads; whether a load of them waits, or is stopped to take more;
  // and until when a hand-over joins them.
  std::vector<std::string> handed_over_;
  std::size_t hand_over_loading_ = 0;
  bool hand_over_waits_ = false;
  bool hand_over_restarts_ = false;
  std::chrono::steady_clock::time_point join_until_;
  bool busy_ = false;
  bool close_requested_ = false;
};

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_COMMANDS_H_
