// Drives the real window offscreen through "laden" and "Button2" with a
// save on a big address file, and prints how long each took (dialog time
// left out), the longest time the GUI thread handled no event while the
// file loaded and the run went on, and the process's peak memory.
//
//   window_bench IN OUT [--addresses]     (with "Adressen erkennen" ticked)

#include <sys/resource.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "tests/support/modal_driver.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/uniform_list_view.h"

namespace {

// Measures the longest gap between ticks of a fast timer on the GUI thread:
// how long the window at worst neither repainted nor took input.
class StallProbe {
 public:
  StallProbe() {
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      longest_ns_ = std::max(longest_ns_, since_tick_.nsecsElapsed());
      since_tick_.start();
    });
  }

  void Start() {
    since_tick_.start();
    timer_.start();
  }
  void Stop() { timer_.stop(); }
  double longest_ms() const { return longest_ns_ / 1e6; }

 private:
  QTimer timer_;
  QElapsedTimer since_tick_;
  qint64 longest_ns_ = 0;
};

// Types `path` into the dialog, then starts `clock` just before Enter.
void TypeAndStartClock(QFileDialog* dialog, const QString& path,
                       QElapsedTimer& clock) {
  test::TypeFileName(dialog, path, [&clock] { clock.start(); });
}

// Clicks `button` and returns once its command and the repaint are done.
void ClickAndSettle(MainWindow& window, const char* button) {
  QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(button)),
                    Qt::LeftButton);
  for (UniformListView* list : window.findChildren<UniformListView*>()) {
    list->viewport()->repaint();
  }
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  Application application(argc, argv);
  // The figures go to scripts: with a point, whatever the desktop's locale
  // that the application took.
  std::setlocale(LC_NUMERIC, "C");
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IN OUT [--addresses]\n", argv[0]);
    return 2;
  }
  const bool addresses = argc > 3 && std::strcmp(argv[3], "--addresses") == 0;
  const QString in = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  MainWindow window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  if (addresses) {
    window.findChild<QCheckBox*>(QStringLiteral("adressenErkennen"))
        ->setChecked(true);
  }

  QElapsedTimer load_clock;
  StallProbe stalls;
  test::OnNextDialog<QFileDialog>([&](QFileDialog* dialog) {
    test::TypeFileName(dialog, in, [&] {
      load_clock.start();
      stalls.Start();
    });
  });
  ClickAndSettle(window, "Button1");
  const double load = load_clock.nsecsElapsed() / 1e9;

  // A new file, so that the save dialog does not ask to replace one.
  QFile::remove(out);
  QElapsedTimer collect_clock;
  QElapsedTimer save_clock;
  double collect = 0;
  test::OnNextDialog<QFileDialog>([&](QFileDialog* dialog) {
    collect = collect_clock.nsecsElapsed() / 1e9;
    stalls.Stop();
    TypeAndStartClock(dialog, out, save_clock);
  });
  collect_clock.start();
  ClickAndSettle(window, "Button2");
  const double save = save_clock.nsecsElapsed() / 1e9;

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "laden %.3f s  Button2 (collect %.3f s + save %.3f s) %.3f s  peak %ld "
      "MiB  longest stall %.1f ms\n",
      load, collect, save, collect + save, usage.ru_maxrss / 1024,
      stalls.longest_ms());
  return 0;
}
