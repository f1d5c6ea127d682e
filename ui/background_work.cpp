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
// The dialog's text: the label, then "…", since the work goes on.
QString Ongoing(const QString& label) { return label + QStringLiteral(" …"); }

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
  const core::Progress progress = [this](std::uint64_t done,
                                         std::uint64_t total) {
    done_ = done;
    total_ = total;
    return !cancelled_;
  };
  std::exception_ptr thrown;
  bool stopped = false;
  std::thread worker = thread_starter([&] {
    try {
      work(progress);
    } catch (const core::Cancelled&) {
      stopped = true;
    } catch (...) {
      thrown = std::current_exception();
    }
    finished_ = true;
  });

  QProgressDialog dialog(Ongoing(label_), QStringLiteral("Abbrechen"), 0, 0,
                         parent_);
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
    if (finished_) {
      loop.quit();
      return;
    }
    // Until it shows, the window does nothing but wait: no work of its own
    // to compete with the worker's.
    if (!dialog.isVisible()) {
      if (cancelled_ || running.elapsed() < show_progress_after_ms) return;
      dialog.show();
    }
    ShowProgress(dialog);
  });
  poll.start(kPollMs);
  if (!finished_) loop.exec();
  // The loop also ends when the application quits: stop the work then.
  if (!finished_) Cancel();
  worker.join();
  if (thrown) std::rethrow_exception(thrown);
  return !stopped;
}

void BackgroundWork::ShowProgress(QProgressDialog& dialog) const {
  if (unit_ == Unit::kNone) return;  // the busy indicator it opened with
  const std::uint64_t done = done_;
  const std::uint64_t total = total_;
  const auto unit = unit_ == Unit::kBytes ? window::ProgressUnit::kBytes
                                          : window::ProgressUnit::kLines;
  const QString text =
      QString::fromStdString(window::ProgressText(unit, done, total));
  dialog.setLabelText(Ongoing(label_) + QLatin1Char('\n') + text);
  if (total == 0) {
    dialog.setRange(0, 0);  // a busy indicator: the end is unknown
    return;
  }
  dialog.setRange(0, kSteps);
  dialog.setValue(static_cast<int>(done * kSteps / total));
}
