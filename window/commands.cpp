#include "window/commands.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/domain_collection.h"
#include "core/line_files.h"
#include "window/run_command.h"
#include "window/texts.h"

namespace window {
namespace {

#ifdef _WIN32
constexpr char kClipboardLineEnd[] = "\r\n";
#else
constexpr char kClipboardLineEnd[] = "\n";
#endif

// Tells `port` of a change of `list` around it, however the change ends.
class ListChange {
 public:
  ListChange(WindowPort& port, ListId list) : port_(port), list_(list) {
    port_.ListChanging(list_);
  }
  ListChange(const ListChange&) = delete;
  ListChange& operator=(const ListChange&) = delete;
  ~ListChange() { port_.ListChanged(list_); }

 private:
  WindowPort& port_;
  ListId list_;
};

// Whether a line of `list` holds an "@".
bool AnyHoldsAt(const core::StringList& list) {
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (list[i].find('@') != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

const core::StringList& Commands::list(ListId id) const {
  return id == ListId::kAddresses ? lists_.addresses() : lists_.domains();
}

std::size_t Commands::CutLength(ListId id) const {
  return lists_.CutLength(list(id));
}

std::string Commands::CountText(ListId id) const {
  return id == ListId::kAddresses
             ? window::CountText(lists_.addresses().Count(), "Adresse",
                                 "Adressen")
             : window::CountText(lists_.domains().Count(), "Domain", "Domains");
}

void Commands::Run(const std::function<void()>& command) {
  if (busy_) return;
  busy_ = true;
  RunCommand(command, [this](const core::Failure& failure) {
    port_.ShowFailure(failure);
  });
  busy_ = false;
  EndHandOverLoad();
  if (close_requested_) {
    port_.CloseWindow();
  } else if (hand_over_waits_) {
    Run([this] { LoadHandOver(); });
  } else {
    RunWaiting();
  }
}

bool Commands::RunWork(WorkKind kind, const std::string& label,
                       ProgressUnit unit, const ListWork& work,
                       std::optional<ListId> changed) {
  if (close_requested_) return false;
  {
    WorkState state(kind, label, unit, work.run);
    runner_.Run(state);
    if (!state.Outcome() || close_requested_) return false;
  }
  if (!changed) {
    work.apply();
  } else {
    const ListChange change(port_, *changed);
    work.apply();
  }
  return true;
}

void Commands::Load() {
  Run([this] {
    const std::optional<FileChoice> chosen =
        port_.ChooseFile({FileQuestion::Kind::kOpen,
                          "Open",
                          {{"Alle Dateien", ""}, {kWorkbookFilter, "xlsx;ods"}},
                          open_choice_});
    if (!chosen) return;
    open_choice_ = chosen->path;
    LoadNow({chosen->path});
  });
}

void Commands::LoadFiles(std::vector<std::string> file_names) {
  if (file_names.empty()) return;
  if (busy_) {
    waiting_.push_back({std::move(file_names), false, true});
    return;
  }
  Run([this, &file_names] { LoadNow(file_names); });
}

void Commands::LoadFilesSoon(std::vector<std::string> file_names) {
  waiting_.push_back({std::move(file_names), false, false});
  port_.RunWaitingSoon();
}

void Commands::HandOverSoon(std::vector<std::string> file_names) {
  waiting_.push_back({std::move(file_names), true, false});
  port_.RunWaitingSoon();
}

void Commands::RunWaiting() {
  while (!close_requested_) {
    if (busy_) {
      // Dropped files that come during a command load together after it.
      for (WaitingFiles& files : waiting_) files.waited = true;
    }
    const auto next =
        busy_
            ? std::find_if(waiting_.begin(), waiting_.end(),
                           [](const auto& files) { return files.handed_over; })
            : waiting_.begin();
    if (next == waiting_.end()) return;
    WaitingFiles files = std::move(*next);
    waiting_.erase(next);
    if (files.handed_over) {
      HandOver(std::move(files.names));
      continue;
    }
    while (!waiting_.empty() && waiting_.front().waited &&
           !waiting_.front().handed_over) {
      files.names.insert(files.names.end(), waiting_.front().names.begin(),
                         waiting_.front().names.end());
      waiting_.pop_front();
    }
    LoadFiles(std::move(files.names));
  }
}

void Commands::HandOver(std::vector<std::string> file_names) {
  if (file_names.empty()) return;
  if (!hand_over_waits_ && hand_over_loading_ == 0 && clock_() > join_until_) {
    handed_over_.clear();
  }
  handed_over_.insert(handed_over_.end(), file_names.begin(), file_names.end());
  if (!busy_) {
    Run([this] { LoadHandOver(); });
    return;
  }
  hand_over_waits_ = true;
  // Loaded again with the new files; a stopped load changes nothing.
  if (hand_over_loading_ > 0 && runner_.work() != nullptr) {
    hand_over_restarts_ = true;
    runner_.work()->Cancel();
  }
}

void Commands::LoadHandOver() {
  hand_over_waits_ = false;
  // Still set when the load ended before Cancel() could stop it; left so, it would make
  // EndHandOverLoad() keep the files of a later failed load.
  hand_over_restarts_ = false;
  // A copy, since HandOver() can append to handed_over_ while LoadNow() waits.
  const std::vector<std::string> files = handed_over_;
  hand_over_loading_ = files.size();
  if (!LoadNow(files)) return;
  hand_over_loading_ = 0;
  join_until_ = clock_() + kJoinHandOvers;
}

void Commands::EndHandOverLoad() {
  // Not zero only when LoadNow() threw or returned false. If two files fail and a third is handed
  // over while the failure box is open, the first two go and the third loads alone.
  const std::size_t unloaded = std::exchange(hand_over_loading_, 0);
  if (unloaded == 0 || std::exchange(hand_over_restarts_, false)) return;
  // Failed or stopped by the user: those files are not tried again, and
  // hand-overs that came meanwhile load on their own.
  handed_over_.erase(
      handed_over_.begin(),
      handed_over_.begin() + static_cast<std::ptrdiff_t>(unloaded));
  join_until_ = {};
}

bool Commands::LoadNow(const std::vector<std::string>& file_names) {
  if (!RunWork(WorkKind::kLoad,
               file_names.size() == 1 ? "Adressdatei wird geladen"
                                      : "Adressdateien werden geladen",
               ProgressUnit::kBytes,
               lists_.LoadFiles(file_names, options_.addresses),
               ListId::kAddresses)) {
    return false;
  }
  join_until_ = {};
  ShowLoadNotes();
  return true;
}

void Commands::ShowLoadNotes() {
  std::vector<std::string> messages;
  for (const WindowLists::FileNotes& file : lists_.load_notes()) {
    messages.insert(messages.end(), file.notes.problems.begin(),
                    file.notes.problems.end());
    if (file.notes.nul_line && !file.notes.utf16 && !options_.addresses) {
      messages.push_back(NulCutText(file.file, *file.notes.nul_line));
    }
  }
  if (!messages.empty()) {
    std::string text = messages.front();
    for (std::size_t i = 1; i < messages.size(); ++i) {
      text += ".\n" + messages[i];
    }
    port_.ShowFailure(core::Failure(text));
  }
  // The offer names why no "@" was found, where it is the reason.
  if (OfferReloadWithAddressMode() || ReadOtherwise() != nullptr) return;
  // An empty file shows itself as an empty list.
  if (lists_.addresses().Count() > 0 && !AnyHoldsAt(lists_.addresses())) {
    const WindowLists::FileNotes& first = lists_.load_notes().front();
    port_.ShowFailure(
        core::Failure(NoAddressText(first.file, first.notes.binary)));
  }
}

const WindowLists::FileNotes* Commands::ReadOtherwise() const {
  if (lists_.loaded_as_addresses()) return nullptr;
  const auto& files = lists_.load_notes();
  const auto shaped =
      std::find_if(files.begin(), files.end(), [](const auto& file) {
        return file.notes.utf16 ||
               file.notes.records != core::RecordFormat::kNone;
      });
  return shaped != files.end() ? &*shaped : nullptr;
}

bool Commands::OfferReloadWithAddressMode() {
  const WindowLists::FileNotes* const shaped = ReadOtherwise();
  if (shaped == nullptr ||
      !port_.Offer(ShapedFileText(shaped->file, shaped->notes),
                   kReloadWithAddressMode)) {
    return false;
  }
  if (!options_.addresses) port_.TickAddressMode();
  // A copy: the load replaces the list it names.
  const std::vector<std::string> again = lists_.loaded_files();
  LoadNow(again);
  return true;
}

void Commands::Paste() {
  Run([this] {
    std::optional<std::string> text = port_.ClipboardText();
    if (!text) return;
    if (RunWork(WorkKind::kPaste, "Adressen werden eingefügt",
                ProgressUnit::kNone, lists_.LoadText(std::move(*text)),
                ListId::kAddresses)) {
      join_until_ = {};
    }
  });
}

void Commands::Copy(ListId id, std::vector<RowRange> rows) {
  if (rows.empty()) return;
  Run([this, id, &rows] {
    RunWork(WorkKind::kCopy, "Auswahl wird kopiert", ProgressUnit::kLines,
            lists_.Copy(list(id), std::move(rows), kClipboardLineEnd,
                        [this](std::string text) {
                          return port_.PrepareClipboard(std::move(text));
                        }));
  });
}

void Commands::CollectAndSave() {
  Run([this] {
    // A list loaded as lines that address mode reads otherwise is offered
    // to be loaded again first, or the box would collect its bytes.
    if (options_.addresses && !lists_.loaded_files().empty()) {
      OfferReloadWithAddressMode();
    }
    const std::string exceptions = port_.ExceptionsText();
    if (options_.addresses) {
      const std::vector<std::string> ignored =
          core::IgnoredExceptions(exceptions);
      if (!ignored.empty()) {
        port_.ShowFailure(core::Failure(IgnoredExceptionsText(ignored)));
      }
    }
    if (!RunWork(WorkKind::kCollect, "Domains werden gesammelt",
                 ProgressUnit::kLines, lists_.Collect(exceptions, options_),
                 ListId::kDomains)) {
      return;  // stopped: nothing added, nothing saved
    }
    const std::optional<FileChoice> chosen = ChooseSaveFile();
    if (!chosen) return;
    // In the background too: a pipe or a slow device must not freeze the
    // window, and waiting on one can be stopped.
    RunWork(WorkKind::kSave, kSaving, ProgressUnit::kNone,
            lists_.Save(chosen->path, chosen->filter == 1
                                          ? core::DomainFormat::kCsvCounted
                                          : core::DomainFormat::kDomains));
  });
}

std::optional<FileChoice> Commands::ChooseSaveFile() {
  // Declining the replacement asks for a name again, with the refused path on offer; only
  // cancelling or an accepted path leaves the loop.
  for (;;) {
    std::optional<FileChoice> chosen =
        port_.ChooseFile({FileQuestion::Kind::kSave,
                          "Save",
                          {{kAllFilesFilter, ""}, {kCsvFilter, "csv"}},
                          save_choice_});
    if (!chosen) return std::nullopt;
    save_choice_ = chosen->path;
    const std::vector<std::string>& loaded = lists_.loaded_files();
    const bool replaces_addresses =
        std::any_of(loaded.begin(), loaded.end(), [&](const std::string& file) {
          return core::NameOneFile(file, chosen->path);
        });
    if (!replaces_addresses ||
        port_.Confirm(ReplaceAddressFileText(chosen->path))) {
      return chosen;
    }
  }
}

bool Commands::saving() const {
  return runner_.work() != nullptr && runner_.work()->kind() == WorkKind::kSave;
}

bool Commands::MayClose() {
  if (!busy_) return true;
  close_requested_ = true;
  if (runner_.work() != nullptr) runner_.work()->Cancel();
  port_.HideWindow();
  return false;
}

}  // namespace window
