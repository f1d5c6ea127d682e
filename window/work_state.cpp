#include "window/work_state.h"

#include <algorithm>
#include <utility>

namespace window {
namespace {

// One setting for all operations, not one for each WorkState.
std::chrono::milliseconds dialog_delay_setting{1000};

}  // namespace

WorkState::WorkState(WorkKind kind, std::string label, ProgressUnit unit,
                     Work work)
    : kind_(kind),
      label_(std::move(label)),
      unit_(unit),
      work_(std::move(work)) {}

void WorkState::Run() {
  try {
    work_([this](std::uint64_t done, std::uint64_t total) {
      done_ = done;
      total_ = total;
      return !cancelled_;
    });
  } catch (const core::Cancelled&) {
    stopped_ = true;
  } catch (...) {
    thrown_ = std::current_exception();
  }
  // Set last, after the ending has been recorded, and on every path.
  finished_ = true;
}

bool WorkState::ShowsDialog(std::chrono::steady_clock::duration running) const {
  return !cancelled_ && running >= dialog_delay_setting;
}

std::chrono::milliseconds WorkState::dialog_delay() {
  return dialog_delay_setting;
}

void WorkState::SetDialogDelay(std::chrono::milliseconds delay) {
  dialog_delay_setting = delay;
}

std::string WorkState::Text() const {
  // "…", since the work goes on.
  std::string text = label_ + " \xE2\x80\xA6";
  const std::string counted = ProgressText(unit_, done_, total_);
  if (!counted.empty()) text += "\n" + counted;
  return text;
}

std::optional<int> WorkState::Thousandths() const {
  // Each count is read once, so the test for zero and the division use the same total. The worker
  // stores the two separately, so `done` may run ahead; min() caps 1200 of 1000 at 1000.
  const std::uint64_t done = done_;
  const std::uint64_t total = total_;
  if (unit_ == ProgressUnit::kNone || total == 0) return std::nullopt;
  return static_cast<int>(std::min(done, total) * 1000 / total);
}

bool WorkState::Outcome() const {
  if (thrown_) std::rethrow_exception(thrown_);
  // A stop asked for too late to interrupt the work still counts as completed.
  return !stopped_;
}

}  // namespace window
