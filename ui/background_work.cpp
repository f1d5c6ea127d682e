#include "ui/background_work.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

constexpr int kSteps = 1000;

}  // namespace

BackgroundWork::BackgroundWork(QWidget* parent)
    : QObject(parent),
      parent_(parent),
      wake_file_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wake_file_ < 0) throw std::system_error(errno, std::system_category());
  woken_by_file_ = new QSocketNotifier(wake_file_, QSocketNotifier::Read, this);
  connect(woken_by_file_, &QSocketNotifier::activated, this, [this] {
    std::uint64_t count = 0;
    while (read(wake_file_, &count, sizeof count) < 0 && errno == EINTR) {
    }
    EndLoops();
  });
}

BackgroundWork::~BackgroundWork() {
  delete woken_by_file_;
  close(wake_file_);
}

void BackgroundWork::WorkBegins(window::WorkState&) {
  woken_ = false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

bool BackgroundWork::HandleEventsUntil(TimePoint until) {
  if (woken_) return true;
  QEventLoop loop;
  Loop running{loop};
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&running] {
    running.ended_here = true;
    running.loop.quit();
  });
  if (until != TimePoint::max()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    deadline.start(static_cast<int>(std::clamp<std::int64_t>(
        left.count(), 0, std::numeric_limits<int>::max())));
  }
  // A Wake() from now on ends the loop through the event file.
  loops_.push_back(&running);
  loop.exec();
  loops_.pop_back();
  return running.ended_here;
}

void BackgroundWork::Wake() {
  woken_ = true;
  const std::uint64_t one = 1;
  // Fails only when the count would overflow, when a wake is due anyway.
  while (write(wake_file_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void BackgroundWork::EndLoops() {
  for (Loop* running : loops_) {
    running->ended_here = true;
    running->loop.quit();
  }
}

void BackgroundWork::DrawProgress(window::WorkState& work) {
  if (dialog_ == nullptr) {
    const QString label = QString::fromStdString(work.label());
    dialog_ = std::make_unique<QProgressDialog>(
        QString(), QStringLiteral("Abbrechen"), 0, 0, parent_);
    // Not modal: a modal dialog would swallow the window's close button,
    // and closing the window is how a user may end the work too.
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setWindowTitle(label);
    dialog_->setAccessibleName(label);
    // Shown when the runner says, never by the dialog's own guess.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    dialog_->setMinimumWidth(360);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    QObject::connect(dialog_.get(), &QProgressDialog::canceled,
                     [&work] { work.Cancel(); });
  }
  dialog_->setLabelText(QString::fromStdString(work.Text()));
  const std::optional<int> thousandths = work.Thousandths();
  if (thousandths) {
    dialog_->setRange(0, kSteps);
    dialog_->setValue(*thousandths);
  } else {
    dialog_->setRange(0, 0);  // a busy indicator: the end is unknown
  }
  if (!dialog_->isVisible()) dialog_->show();
}

void BackgroundWork::WorkEnds() {
  dialog_.reset();
  QApplication::restoreOverrideCursor();
}
