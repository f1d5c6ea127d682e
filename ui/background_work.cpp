#include "ui/background_work.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

#include "ui/busy_cursor.h"

namespace {

std::thread StartThread(std::function<void()> body) {
  return std::thread(std::move(body));
}

BackgroundWork::ThreadStarter thread_starter = StartThread;
constexpr int kPollMs = 20;
constexpr int kSteps = 1000;

void ShowProgress(QProgressDialog& dialog, const window::WorkState& work) {
  dialog.setLabelText(QString::fromStdString(work.Text()));
  const std::optional<int> thousandths = work.Thousandths();
  if (!thousandths) {
    dialog.setRange(0, 0);  // a busy indicator: the end is unknown
    return;
  }
  dialog.setRange(0, kSteps);
  dialog.setValue(*thousandths);
}

}  // namespace

void BackgroundWork::SetThreadStarter(ThreadStarter starter) {
  thread_starter = starter != nullptr ? starter : StartThread;
}

void BackgroundWork::Run(QWidget* parent, window::WorkState& work) {
  const BusyCursor busy;
  std::thread worker = thread_starter([&work] { work.Run(); });

  const QString label = QString::fromStdString(work.label());
  QProgressDialog dialog(QString::fromStdString(work.Text()),
                         QStringLiteral("Abbrechen"), 0, 0, parent);
  // Not modal: a modal dialog would swallow the window's close button,
  // and closing the window is how a user may end the work too.
  dialog.setWindowModality(Qt::NonModal);
  dialog.setWindowTitle(label);
  dialog.setAccessibleName(label);
  // Shown by the poll below, never by the dialog's own guess.
  dialog.setMinimumDuration(std::numeric_limits<int>::max());
  dialog.setMinimumWidth(360);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  QObject::connect(&dialog, &QProgressDialog::canceled,
                   [&work] { work.Cancel(); });
  // Polled rather than signalled, so that the worker never calls into Qt.
  QEventLoop loop;
  QTimer poll;
  QElapsedTimer running;
  running.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (work.finished()) {
      loop.quit();
      return;
    }
    // Until it shows, the window does nothing but wait: no work of its own
    // to compete with the worker's.
    if (!dialog.isVisible()) {
      if (!work.ShowsDialog(std::chrono::milliseconds(running.elapsed()))) {
        return;
      }
      dialog.show();
    }
    ShowProgress(dialog, work);
  });
  poll.start(kPollMs);
  if (!work.finished()) loop.exec();
  // The loop also ends when the application quits: stop the work then.
  if (!work.finished()) work.Cancel();
  worker.join();
}
