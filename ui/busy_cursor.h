#ifndef DOMAINSAMMLER_UI_BUSY_CURSOR_H_
#define DOMAINSAMMLER_UI_BUSY_CURSOR_H_

#include <QApplication>

// Keeps the busy cursor up for as long as it lives.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

#endif  // DOMAINSAMMLER_UI_BUSY_CURSOR_H_
