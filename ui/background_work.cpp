#include "ui/background_work.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <limits>
#include <thread>
#include <utility>

#include "ui/busy_cursor.h"
#include "window/texts.h"

namespace {

int show_progress_after_ms = 1000;

std::thread StartThread(std::function<void()> body) {
  return std::thread(std::move(body));
}

BackgroundWork::ThreadStarter thread_starter = StartThread;
constexpr int kPollMs = 20;
constexpr int kSteps = 1000;

}  // namespace

BackgroundWork::BackgroundWork(QWidget* parent, QString label, Unit unit)
    : parent_(parent), label_(std::move(label)), unit_(unit) {}

BackgroundWork::~BackgroundWork() = default;

void BackgroundWork::SetShowProgressAfter(int milliseconds) {
  show_progress_after_ms = milliseconds;
}

void BackgroundWork::SetThreadStarter(ThreadStarter starter) {
  thread_starter = starter != nullptr ? starter : StartThread;
}

bool BackgroundWork::Run(
    const std::function<void(const core::Progress&)>& work) {
  const BusyCursor busy;
  std::thread worker = thread_starter([this, &work] { state_.Run(work); });

  QProgressDialog dialog(
      QString::fromStdString(
          state_.Text(label_.toStdString(), window::ProgressUnit::kNone)),
      QStringLiteral("Abbrechen"), 0, 0, parent_);
  // Not modal: a modal dialog would swallow the window's close button,
  // and closing the window is how a user may end the work too.
  dialog.setWindowModality(Qt::NonModal);
  dialog.setWindowTitle(label_);
  dialog.setAccessibleName(label_);
  // Shown by the poll below, never by the dialog's own guess.
  dialog.setMinimumDuration(std::numeric_limits<int>::max());
  dialog.setMinimumWidth(360);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  QObject::connect(&dialog, &QProgressDialog::canceled, [this] { Cancel(); });
  // Polled rather than signalled, so that the worker never calls into Qt.
  QEventLoop loop;
  QTimer poll;
  QElapsedTimer running;
  running.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (state_.finished()) {
      loop.quit();
      return;
    }
    // Until it shows, the window does nothing but wait: no work of its own
    // to compete with the worker's.
    if (!dialog.isVisible()) {
      if (state_.cancelled() || running.elapsed() < show_progress_after_ms) {
        return;
      }
      dialog.show();
    }
    ShowProgress(dialog);
  });
  poll.start(kPollMs);
  if (!state_.finished()) loop.exec();
  // The loop also ends when the application quits: stop the work then.
  if (!state_.finished()) Cancel();
  worker.join();
  return state_.Outcome();
}

void BackgroundWork::ShowProgress(QProgressDialog& dialog) const {
  dialog.setLabelText(
      QString::fromStdString(state_.Text(label_.toStdString(), unit_)));
  const std::optional<int> thousandths = state_.Thousandths(unit_);
  if (!thousandths) {
    dialog.setRange(0, 0);  // a busy indicator: the end is unknown
    return;
  }
  dialog.setRange(0, kSteps);
  dialog.setValue(*thousandths);
}
