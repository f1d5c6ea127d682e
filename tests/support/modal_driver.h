#ifndef DOMAINSAMMLER_TESTS_SUPPORT_MODAL_DRIVER_H_
#define DOMAINSAMMLER_TESTS_SUPPORT_MODAL_DRIVER_H_

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace test {

// The dialog of type T on screen: the modal one, else any shown one.
template <typename T>
T* ShownDialog() {
  if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
    return modal;
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<T*>(widget);
    if (dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Runs `action` on the next dialog of type T once it is on screen and
// `ready` says so, the way a user would act on it; forgotten when
// StopWatchingDialogs() is called. A dialog that has not come, or not got
// ready, after two minutes (a limit, not a pace) ends the run with a
// message naming it and the test. Watched from the event loop under way,
// so that a window that draws from that loop goes on drawing.
template <typename T>
void OnNextDialog(std::function<void(T*)> action,
                  std::function<bool(T*)> ready = {}) {
  auto* timer = new QTimer(qApp);
  timer->setObjectName(QStringLiteral("modal-watch"));
  timer->setInterval(10);
  QElapsedTimer waited;
  waited.start();
  QObject::connect(timer, &QTimer::timeout, [timer, waited, action, ready] {
    T* dialog = ShownDialog<T>();
    if (dialog == nullptr || !dialog->isVisible() ||
        (ready && !ready(dialog))) {
      if (waited.elapsed() > 120000) {
        qFatal("%s waited two minutes for a %s", QTest::currentTestFunction(),
               T::staticMetaObject.className());
      }
      return;
    }
    timer->stop();
    timer->deleteLater();
    action(dialog);
  });
  timer->start();
}

// Forgets every OnNextDialog() whose dialog has not come, so that it cannot
// act on a later test's dialog.
inline void StopWatchingDialogs() {
  for (QTimer* timer : qApp->findChildren<QTimer*>(
           QStringLiteral("modal-watch"), Qt::FindDirectChildrenOnly)) {
    delete timer;
  }
}

// Types `path` into the file dialog's name field and presses Enter, twice
// when the first one only took a completion; `before_enter` runs just before.
inline void TypeFileName(QFileDialog* dialog, const QString& path,
                         const std::function<void()>& before_enter = {}) {
  auto* name_field =
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // Into the field as a user clicks into it: with the focus there, the
  // dialog does not overwrite the typed path with its list's selection.
  dialog->activateWindow();
  if (!QTest::qWaitForWindowActive(dialog)) qWarning("file dialog inactive");
  QTest::mouseClick(name_field, Qt::LeftButton);
  if (!QTest::qWaitFor([name_field] { return name_field->hasFocus(); })) {
    qWarning("file name field without focus");
  }
  QTest::keyClick(name_field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(name_field, path);
  if (before_enter) before_enter();
  QTest::keyClick(name_field, Qt::Key_Return);
  if (dialog->isVisible()) QTest::keyClick(name_field, Qt::Key_Return);
}

inline void Cancel(QFileDialog* dialog) {
  QTest::keyClick(dialog, Qt::Key_Escape);
}

// What a failure box showed before the user pressed its OK button.
struct ShownBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
};

inline void ReadAndConfirm(QMessageBox* box, ShownBox& shown) {
  shown = {box->windowTitle(), box->text(), box->icon(),
           static_cast<int>(box->buttons().size())};
  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
}

}  // namespace test

#endif  // DOMAINSAMMLER_TESTS_SUPPORT_MODAL_DRIVER_H_
