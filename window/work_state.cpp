#include "window/work_state.h"

#include <algorithm>

namespace window {

void WorkState::Run(const std::function<void(const core::Progress&)>& work) {
  try {
    work([this](std::uint64_t done, std::uint64_t total) {
      done_ = done;
      total_ = total;
      return !cancelled_;
    });
  } catch (const core::Cancelled&) {
    stopped_ = true;
  } catch (...) {
    thrown_ = std::current_exception();
  }
  finished_ = true;
}

std::string WorkState::Text(const std::string& label, ProgressUnit unit) const {
  // "…", since the work goes on.
  std::string text = label + " \xE2\x80\xA6";
  const std::string counted = ProgressText(unit, done_, total_);
  if (!counted.empty()) text += "\n" + counted;
  return text;
}

std::optional<int> WorkState::Thousandths(ProgressUnit unit) const {
  const std::uint64_t done = done_;
  const std::uint64_t total = total_;
  if (unit == ProgressUnit::kNone || total == 0) return std::nullopt;
  return static_cast<int>(std::min(done, total) * 1000 / total);
}

bool WorkState::Outcome() const {
  if (thrown_) std::rethrow_exception(thrown_);
  return !stopped_;
}

}  // namespace window
