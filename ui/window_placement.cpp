#include "ui/window_placement.h"

#include <algorithm>

QRect FitOnScreen(const QRect& frame, const QRect& available) {
  if (available.contains(frame)) return frame;
  const QSize size = frame.size().boundedTo(available.size());
  const int left =
      std::clamp(frame.left(), available.left(),
                 available.left() + available.width() - size.width());
  const int top =
      std::clamp(frame.top(), available.top(),
                 available.top() + available.height() - size.height());
  return {QPoint(left, top), size};
}

namespace {

// The designed widths of the lists, and where the commands stand relative
// to the right edge of the second list.
constexpr int kDesignedAddresses = 241;
constexpr int kDesignedLists = 241 + 375;
constexpr int kDesignedColumn = 1286 - kDesignedLists;
constexpr QRect kLoad(14, 25, 75, 25);
constexpr QRect kCollect(19, 55, 75, 25);
constexpr QRect kExceptions(44, 105, 521, 21);
// The counts beside the commands that change them, as wide as the field
// below them reaches.
constexpr int kCountGap = 10;
constexpr QRect kAddressCount(kLoad.right() + 1 + kCountGap, kLoad.top(), 0,
                              kLoad.height());
constexpr QRect kDomainCount(kCollect.right() + 1 + kCountGap, kCollect.top(),
                             0, kCollect.height());

// Narrow, but still wide enough for an address or a domain to be read.
constexpr int kMinAddresses = 120;
constexpr int kMinDomains = 160;
constexpr int kMinExceptionsWidth = 240;
constexpr int kMinRightMargin = 8;
constexpr int kMinHeight = 160;

}  // namespace

ComponentPlaces PlaceComponents(const QSize& client) {
  const int lists =
      std::max(kMinAddresses + kMinDomains, client.width() - kDesignedColumn);
  const int addresses = std::clamp(
      (lists * kDesignedAddresses + kDesignedLists / 2) / kDesignedLists,
      kMinAddresses, lists - kMinDomains);
  const int column_width = client.width() - lists;
  const int exceptions_width =
      std::clamp(column_width - kExceptions.left() - kMinRightMargin,
                 kMinExceptionsWidth, kExceptions.width());
  const QRect exceptions(kExceptions.topLeft(),
                         QSize(exceptions_width, kExceptions.height()));
  const auto count_place = [&](QRect place) {
    place.setRight(exceptions.right());
    return place.translated(lists, 0);
  };
  return {QRect(0, 0, addresses, client.height()),
          QRect(addresses, 0, lists - addresses, client.height()),
          kLoad.translated(lists, 0),
          kCollect.translated(lists, 0),
          exceptions.translated(lists, 0),
          count_place(kAddressCount),
          count_place(kDomainCount)};
}

QSize MinimumClientSize() {
  return {kMinAddresses + kMinDomains + kExceptions.left() +
              kMinExceptionsWidth + kMinRightMargin,
          kMinHeight};
}
