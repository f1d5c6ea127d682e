#ifndef DOMAINSAMMLER_WINDOW_PLACEMENT_H_
#define DOMAINSAMMLER_WINDOW_PLACEMENT_H_

// Where the window and its components stand, in pixels at 96 pixels per
// inch; each toolkit scales them to its screen.
namespace window {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  constexpr int right() const {
    return left + width;
  }  // one past the last column
  constexpr int bottom() const { return top + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The window's frame as designed, and the client area inside it.
inline constexpr Rect kDesignedFrame{233, 103, 1302, 654};
inline constexpr Size kDesignedClient{1286, 627};

// Where a window frame designed as `frame` goes on a screen whose free
// area is `available`: as designed where it fits, else moved until wholly
// visible, and shrunk only where it is larger than the area.
Rect FitOnScreen(const Rect& frame, const Rect& available);

// Where the window's components stand in its client area.
struct ComponentPlaces {
  Rect addresses;      // ListBox1
  Rect domains;        // ListBox2
  Rect load;           // Button1, "laden"
  Rect collect;        // Button2
  Rect exceptions;     // ausnahmen
  Rect address_count;  // beside "laden"
  Rect domain_count;   // beside "Button2"
  Rect address_mode;   // "Adressen erkennen", below the field
  Rect free_mail;      // "Freemail auslassen", below that
  Rect group;          // "Subdomains zusammenfassen", below that
};

// The places in a client area of `client`: as designed at the designed
// size; wider or narrower, the two lists take the difference, until they
// reach their least widths, and the commands to their right keep their
// places beside them. Below that the exceptions field narrows, down to
// MinimumClientSize().
ComponentPlaces PlaceComponents(const Size& client);

// The smallest client area in which every command is whole and usable.
Size MinimumClientSize();

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_PLACEMENT_H_
