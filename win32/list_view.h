#ifndef DOMAINSAMMLER_WIN32_LIST_VIEW_H_
#define DOMAINSAMMLER_WIN32_LIST_VIEW_H_

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/string_list.h"
#include "window/window_lists.h"

namespace win32 {

// A list view that shows a core::StringList without an item per entry: it
// asks for the rows on screen only (LVS_OWNERDATA), so ten million rows
// cost no more memory than ten. Rows read by core::RowText(); typed
// letters find rows by window::RowStartingWith(). Extended selection, as
// in Explorer.
class ListView {
 public:
  // `name` is what a screen reader calls the list. `list` must outlive the
  // view; entries of `cut_length` bytes may have been cut inside a
  // character. With `shows_counts`, a second column "Anzahl" shows each
  // row's count (core::StringList::TimesMet()), right-aligned.
  ListView(HWND parent, int id, const wchar_t* name,
           const core::StringList& list, std::size_t cut_length,
           bool shows_counts = false);

  HWND hwnd() const { return hwnd_; }
  const core::StringList& list() const { return list_; }

  // Shows the list anew after it changed, with nothing selected.
  void Refresh();

  // Answers the view's LVN_GETDISPINFOW and LVN_ODFINDITEMW; false for
  // other notifications.
  bool OnNotify(const NMHDR& header, LRESULT& result);

  // The selected rows, as ranges in list order.
  std::vector<window::RowRange> SelectedRanges() const;
  bool HasSelection() const;
  void SelectAll();

  // Fits the columns to the view's width, so that no horizontal scroll bar
  // shows: the counts as wide as the widest, the rows the rest.
  void FitColumn();

 private:
  HWND hwnd_;
  const core::StringList& list_;
  std::size_t cut_length_;
  bool shows_counts_;
  std::wstring shown_;  // the text handed out last; the view reads it later
};

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_LIST_VIEW_H_
