#ifndef DOMAINSAMMLER_UI_WINDOW_PLACEMENT_H_
#define DOMAINSAMMLER_UI_WINDOW_PLACEMENT_H_

#include <QRect>
#include <QSize>

// Where a window frame designed as `frame` goes on a screen whose free
// area is `available`: as designed where it fits, else moved until wholly
// visible, and shrunk only where it is larger than the area.
QRect FitOnScreen(const QRect& frame, const QRect& available);

// Where the window's components stand in its client area.
struct ComponentPlaces {
  QRect addresses;      // ListBox1
  QRect domains;        // ListBox2
  QRect load;           // Button1, "laden"
  QRect collect;        // Button2
  QRect exceptions;     // ausnahmen
  QRect address_count;  // beside "laden"
  QRect domain_count;   // beside "Button2"
};

// The places in a client area of `client`: as designed at the designed
// size; wider or narrower, the two lists take the difference, until they
// reach their least widths, and the commands to their right keep their
// places beside them. Below that the exceptions field narrows, down to
// MinimumClientSize().
ComponentPlaces PlaceComponents(const QSize& client);

// The smallest client area in which every command is whole and usable.
QSize MinimumClientSize();

#endif  // DOMAINSAMMLER_UI_WINDOW_PLACEMENT_H_
