#include "window/placement.h"

#include <algorithm>

namespace window {

Rect FitOnScreen(const Rect& frame, const Rect& available) {
  const int width = std::min(frame.width, available.width);
  const int height = std::min(frame.height, available.height);
  return {std::clamp(frame.left, available.left, available.right() - width),
          std::clamp(frame.top, available.top, available.bottom() - height),
          width, height};
}

namespace {

// The designed widths of the lists, and where the commands stand relative
// to the right edge of the second list.
constexpr int kDesignedAddresses = 241;
constexpr int kDesignedLists = 241 + 375;
constexpr int kDesignedColumn = kDesignedClient.width - kDesignedLists;
constexpr Rect kLoad{14, 25, 75, 25};
constexpr Rect kCollect{19, 55, 75, 25};
constexpr Rect kExceptions{44, 105, 521, 21};
constexpr Rect kAddressMode{44, 134, 200, 17};
constexpr Rect kFreeMail{44, 155, 200, 17};
constexpr Rect kGroup{44, 176, 200, 17};
// The counts beside the commands that change them, as wide as the field
// below them reaches.
constexpr int kCountGap = 10;

// Narrow, but still wide enough for an address or a domain to be read.
constexpr int kMinAddresses = 120;
constexpr int kMinDomains = 160;
constexpr int kMinExceptionsWidth = 240;
constexpr int kMinRightMargin = 8;
// Room for the check boxes below the field.
constexpr int kMinHeight = kGroup.bottom() + 8;

Rect Moved(Rect place, int by) {
  place.left += by;
  return place;
}

// Beside `command`, up to the right edge of `exceptions`.
Rect CountBeside(const Rect& command, const Rect& exceptions) {
  const int left = command.right() + kCountGap;
  return {left, command.top, exceptions.right() - left, command.height};
}

}  // namespace

ComponentPlaces PlaceComponents(const Size& client) {
  const int lists =
      std::max(kMinAddresses + kMinDomains, client.width - kDesignedColumn);
  const int addresses = std::clamp(
      (lists * kDesignedAddresses + kDesignedLists / 2) / kDesignedLists,
      kMinAddresses, lists - kMinDomains);
  const int column_width = client.width - lists;
  const int exceptions_width =
      std::clamp(column_width - kExceptions.left - kMinRightMargin,
                 kMinExceptionsWidth, kExceptions.width);
  const Rect exceptions = Moved(
      {kExceptions.left, kExceptions.top, exceptions_width, kExceptions.height},
      lists);
  const Rect load = Moved(kLoad, lists);
  const Rect collect = Moved(kCollect, lists);
  return {{0, 0, addresses, client.height},
          {addresses, 0, lists - addresses, client.height},
          load,
          collect,
          exceptions,
          CountBeside(load, exceptions),
          CountBeside(collect, exceptions),
          Moved(kAddressMode, lists),
          Moved(kFreeMail, lists),
          Moved(kGroup, lists)};
}

Size MinimumClientSize() {
  return {kMinAddresses + kMinDomains + kExceptions.left + kMinExceptionsWidth +
              kMinRightMargin,
          kMinHeight};
}

}  // namespace window
