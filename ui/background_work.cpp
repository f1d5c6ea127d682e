#include "ui/background_work.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace {

constexpr int kSteps = 1000;

}  // namespace

BackgroundWork::BackgroundWork(QWidget* parent)
    : QObject(parent), parent_(parent) {}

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
  // A Wake() from now on ends the loop by the call it posts.
  loops_.push_back(&running);
  loop.exec();
  loops_.pop_back();
  return running.ended_here;
}

void BackgroundWork::Wake() {
  woken_ = true;
  // Posted, so that the worker never touches the window's objects.
  QMetaObject::invokeMethod(this, &BackgroundWork::EndLoops,
                            Qt::QueuedConnection);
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
