#ifndef DOMAINSAMMLER_UI_WINDOW_PLACEMENT_H_
#define DOMAINSAMMLER_UI_WINDOW_PLACEMENT_H_

#include <QRect>

// Where a window frame designed as `frame` goes on a screen whose free
// area is `available`: as designed where it fits, else moved until wholly
// visible, and shrunk only where it is larger than the area.
QRect FitOnScreen(const QRect& frame, const QRect& available);

#endif  // DOMAINSAMMLER_UI_WINDOW_PLACEMENT_H_
