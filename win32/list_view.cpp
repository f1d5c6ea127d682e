#include "win32/list_view.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "core/row_text.h"
#include "core/utf16.h"
#include "window/row_search.h"
#include "window/texts.h"

namespace win32 {
namespace {

int RowCount(const core::StringList& list) {
  return static_cast<int>(
      std::min<std::size_t>(list.Count(), window::WindowLists::kMaxRows));
}

}  // namespace

ListView::ListView(HWND parent, int id, const wchar_t* name,
                   const core::StringList& list, std::size_t cut_length,
                   bool shows_counts)
    : hwnd_(CreateWindowExW(
          WS_EX_CLIENTEDGE, WC_LISTVIEWW, name,
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
              LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
          0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
          GetModuleHandleW(nullptr), nullptr)),
      list_(list),
      cut_length_(cut_length),
      shows_counts_(shows_counts) {
  ListView_SetExtendedListViewStyle(hwnd_,
                                    LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // Titled for screen readers, which read a row with its columns.
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  column.cx = 100;
  column.pszText = const_cast<wchar_t*>(name);
  ListView_InsertColumn(hwnd_, 0, &column);
  if (shows_counts_) {
    const std::wstring title = core::Widen(window::kCountColumnTitle);
    column.mask |= LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_RIGHT;
    column.iSubItem = 1;
    column.pszText = const_cast<wchar_t*>(title.c_str());
    ListView_InsertColumn(hwnd_, 1, &column);
  }
}

void ListView::Refresh() {
  ListView_SetItemState(hwnd_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  // Keeps the view where it stands when rows are only added.
  ListView_SetItemCountEx(hwnd_, RowCount(list_), LVSICF_NOSCROLL);
  // A vertical scroll bar may have come or gone with the rows.
  FitColumn();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void ListView::FitColumn() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  int counts = 0;
  if (shows_counts_) {
    // Room for a count in the tens of millions and the column's margins.
    counts = ListView_GetStringWidth(hwnd_, L"99.999.999") +
             2 * GetSystemMetrics(SM_CXEDGE) + 12;
    ListView_SetColumnWidth(hwnd_, 1, counts);
  }
  ListView_SetColumnWidth(hwnd_, 0, client.right - client.left - counts);
}

namespace {

// The list view draws a tab as a box: a row of tab-separated cells (a
// workbook's, an export's) shows its tabs as blanks up to the next
// multiple of eight characters, as a text editor does.
std::wstring WithTabsAsBlanks(const std::wstring& text) {
  constexpr std::size_t kTabStop = 8;
  std::wstring shown;
  for (const wchar_t c : text) {
    if (c != L'\t') {
      shown += c;
    } else {
      shown.append(kTabStop - shown.size() % kTabStop, L' ');
    }
  }
  return shown;
}

}  // namespace

bool ListView::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.code == LVN_GETDISPINFOW) {
    auto& info = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header));
    const auto row = static_cast<std::size_t>(info.item.iItem);
    if ((info.item.mask & LVIF_TEXT) != 0 && row < list_.Count()) {
      shown_ = WithTabsAsBlanks(core::Widen(
          info.item.iSubItem == 1 ? window::CountCell(list_.TimesMet(row))
                                  : core::RowText(list_[row], cut_length_)));
      info.item.pszText = shown_.data();
    }
    result = 0;
    return true;
  }
  if (header.code == LVN_ODFINDITEMW) {
    const auto& find = reinterpret_cast<const NMLVFINDITEMW&>(header);
    result = -1;
    if ((find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) != 0 &&
        find.lvfi.psz != nullptr) {
      const std::optional<std::size_t> row = window::RowStartingWith(
          list_, core::Narrow(find.lvfi.psz),
          static_cast<std::size_t>(std::max(find.iStart, 0)));
      if (row && *row < window::WindowLists::kMaxRows) {
        result = static_cast<LRESULT>(*row);
      }
    }
    return true;
  }
  return false;
}

bool ListView::HasSelection() const {
  return ListView_GetSelectedCount(hwnd_) > 0;
}

std::vector<window::RowRange> ListView::SelectedRanges() const {
  const int count = RowCount(list_);
  const auto selected = static_cast<int>(ListView_GetSelectedCount(hwnd_));
  // All rows, after Ctrl+A say, without asking for each of them.
  if (count > 0 && selected == count) {
    return {{0, static_cast<std::size_t>(count - 1)}};
  }
  std::vector<window::RowRange> ranges;
  for (int row = ListView_GetNextItem(hwnd_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(hwnd_, row, LVNI_SELECTED)) {
    const auto at = static_cast<std::size_t>(row);
    if (!ranges.empty() && ranges.back().last + 1 == at) {
      ranges.back().last = at;
    } else {
      ranges.push_back({at, at});
    }
  }
  return ranges;
}

void ListView::SelectAll() {
  ListView_SetItemState(hwnd_, -1, LVIS_SELECTED, LVIS_SELECTED);
}

}  // namespace win32
