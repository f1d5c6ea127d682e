#ifndef DOMAINSAMMLER_WINDOW_WORK_STATE_H_
#define DOMAINSAMMLER_WINDOW_WORK_STATE_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "core/progress.h"
#include "window/texts.h"

namespace window {

// What a piece of work does, where the rules differ by it: a running save
// is waited for before the session ends.
enum class WorkKind { kLoad, kPaste, kCopy, kCollect, kSave };

// One long operation, shared between its worker thread and the window that
// waits for it, and what its progress dialog shows: how far it has got,
// whether the user asked it to stop, and how it ended. The worker calls
// Run(); the window reads the counts and asks to stop through atomics only,
// and calls Outcome() once the worker's thread has been joined.
class WorkState {
 public:
  using Work = std::function<void(const core::Progress&)>;

  // `label` (UTF-8) says what is being done and names the progress dialog;
  // `unit` is what progress counts.
  WorkState(WorkKind kind, std::string label, ProgressUnit unit, Work work);

  // Runs the work on the calling thread, the worker's; keeps what it throws
  // for Outcome().
  void Run();

  // Asks the work to stop, as "Abbrechen" does.
  void Cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }
  bool finished() const { return finished_; }

  WorkKind kind() const { return kind_; }
  const std::string& label() const { return label_; }

  // Whether the progress dialog shows, once the work has run for `running`:
  // only after a while, so that quick work never flashes one, and never
  // once the user has stopped it.
  bool ShowsDialog(std::chrono::steady_clock::duration running) const;
  // How long work runs before its dialog shows; tests change it.
  static std::chrono::milliseconds dialog_delay();
  static void SetDialogDelay(std::chrono::milliseconds delay);
  // How often a shown dialog is drawn anew.
  static constexpr std::chrono::milliseconds kRedrawEvery{50};

  // What the progress dialog says: the label, and what the work has done.
  std::string Text() const;
  // How far the work has got, in thousandths; nullopt while the end is
  // unknown, which shows as a busy indicator.
  std::optional<int> Thousandths() const;

  // How the work ended: false when it was stopped; rethrows what it threw,
  // except core::Cancelled. REQUIRES: Run() has returned.
  bool Outcome() const;

 private:
  WorkKind kind_;
  std::string label_;
  ProgressUnit unit_;
  Work work_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
  bool stopped_ = false;
  std::exception_ptr thrown_;
};

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_WORK_STATE_H_
