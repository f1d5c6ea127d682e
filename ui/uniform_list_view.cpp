#include "ui/uniform_list_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "ui/list_accessibility.h"
#include "ui/string_list_model.h"

UniformListView::UniformListView(QWidget* parent) : QAbstractItemView(parent) {
  setVerticalScrollMode(ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int UniformListView::RowCount() const {
  return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

int UniformListView::RowHeight() const { return row_height_; }

int UniformListView::FirstVisibleRow() const {
  return verticalScrollBar()->value();
}

int UniformListView::FullyVisibleRows() const {
  // Counts whole rows: 105 pixels at 20 each give 5, with part of a sixth showing. At least 1, so
  // that paging moves even in a very low view.
  return std::max(1, viewport()->height() / RowHeight());
}

QModelIndex UniformListView::IndexOfRow(int row) const {
  if (model() == nullptr || row < 0 || row >= RowCount()) return {};
  return model()->index(row, 0, rootIndex());
}

// Unlike indexAt(), settles on the nearest row when the point lies outside the list. With row 10
// first and 20 pixels a row, y 45 gives row 12 and y -45 row 8. An empty list gives 0, which is no
// row, so callers test for that.
int UniformListView::RowAt(int y) const {
  const qint64 row = qint64{FirstVisibleRow()} + y / RowHeight();
  return static_cast<int>(
      std::clamp<qint64>(row, 0, std::max(0, RowCount() - 1)));
}

QRect UniformListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex()) return {};
  // Rows off screen have their places too, so that a selection can reach
  // from one to another; where a QRect cannot hold them, they stand at the
  // far end of what it can.
  constexpr qint64 kFar = INT_MAX / 4;
  // Computed in 64 bits, as rows times pixels can exceed an int: 200 million rows down at 20
  // pixels is 4,000 million.
  const qint64 top = qint64{index.row() - FirstVisibleRow()} * RowHeight();
  return {0, static_cast<int>(std::clamp(top, -kFar, kFar)),
          viewport()->width(), RowHeight()};
}

// Works out which row should be first. If rows 10 to 14 are shown, EnsureVisible leaves the view
// alone for row 12, but for row 15 makes 11 the first.
void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int row = index.row();
  const int first = FirstVisibleRow();
  const int shown = FullyVisibleRows();
  int target = first;
  switch (hint) {
    case PositionAtTop:
      target = row;
      break;
    case PositionAtBottom:
      target = row - shown + 1;
      break;
    case PositionAtCenter:
      target = row - shown / 2;
      break;
    case EnsureVisible:
      if (row < first) target = row;
      if (row >= first + shown) target = row - shown + 1;
      break;
  }
  // The target may be negative or too large, as when centring row 0; setValue() limits it to the
  // bar's range.
  verticalScrollBar()->setValue(target);
}

QModelIndex UniformListView::indexAt(const QPoint& point) const {
  if (point.y() < 0) return {};
  return IndexOfRow(FirstVisibleRow() + point.y() / RowHeight());
}

QModelIndex UniformListView::moveCursor(CursorAction action,
                                        Qt::KeyboardModifiers /*modifiers*/) {
  const int count = RowCount();
  // Also keeps the clamp at the end valid, whose upper bound would otherwise be -1.
  if (count == 0) return {};
  // Without a current row, counting starts at -1, so that moving down lands on row 0.
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  int row = current;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      row = current - 1;
      break;
    case MoveDown:
    case MoveNext:
      row = current + 1;
      break;
    case MovePageUp:
      row = current - FullyVisibleRows();
      break;
    case MovePageDown:
      row = current + FullyVisibleRows();
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = count - 1;
      break;
    case MoveLeft:
    case MoveRight:
      break;
  }
  return IndexOfRow(std::clamp(row, 0, count - 1));
}

void UniformListView::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    CopySelection();
    event->accept();
  } else if (event == QKeySequence::Paste &&
             window::ListTakes(kind_, window::ListCommand::kPaste)) {
    emit pasteRequested();
    event->accept();
  } else {
    QAbstractItemView::keyPressEvent(event);
  }
}

void UniformListView::contextMenuEvent(QContextMenuEvent* event) {
  static constexpr QKeySequence::StandardKey kKeys[] = {
      QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll};
  QMenu menu(this);
  const bool has_selection =
      selectionModel() != nullptr && selectionModel()->hasSelection();
  for (const window::ListMenuEntry& entry :
       window::ListMenu(kind_, has_selection, RowCount() > 0)) {
    if (entry.separated) menu.addSeparator();
    QAction* action =
        menu.addAction(QString::fromUtf8(entry.label), this,
                       [this, command = entry.command] { Run(command); });
    action->setShortcut(kKeys[static_cast<int>(entry.command)]);
    action->setEnabled(entry.enabled);
  }
  menu.exec(event->globalPos());
}

void UniformListView::Run(window::ListCommand command) {
  switch (command) {
    case window::ListCommand::kCopy:
      CopySelection();
      break;
    case window::ListCommand::kPaste:
      emit pasteRequested();
      break;
    case window::ListCommand::kSelectAll:
      selectAll();
      break;
  }
}

void UniformListView::CopySelection() {
  if (selectionModel() == nullptr || !selectionModel()->hasSelection()) return;
  std::vector<window::RowRange> ranges;
  // Both ends belong to the range: row 3 alone is {3, 3}. Adjoining rows travel as one pair, so
  // selecting a whole list need not name its rows singly. The ranges come in the selection's
  // order, which need not be that of the rows.
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    ranges.push_back({static_cast<std::size_t>(range.top()),
                      static_cast<std::size_t>(range.bottom())});
  }
  emit copyRequested(ranges);
}

void UniformListView::keyboardSearch(const QString& search) {
  const auto* rows = qobject_cast<const StringListModel*>(model());
  if (rows == nullptr) {
    QAbstractItemView::keyboardSearch(search);
    return;
  }
  // As the list views of Qt do: keys typed in quick succession make one
  // prefix, and the same key again moves on to the next row with it.
  if (!since_typed_.isValid() ||
      since_typed_.elapsed() > QApplication::keyboardInputInterval()) {
    typed_.clear();
  }
  // Restarted at each key, so the interval is measured between keys and a long prefix may take
  // longer in all.
  since_typed_.start();
  // After "d", another "d" looks for "d" again from the row below, whereas "o" looks for "do" from
  // the current row, which stays if it matches.
  const bool same_again = typed_ == search;
  typed_ = same_again ? search : typed_ + search;
  const int current = currentIndex().isValid() ? currentIndex().row() : 0;
  int row = rows->RowStartingWith(typed_, same_again ? current + 1 : current);
  if (row < 0) return;
  const QModelIndex found = IndexOfRow(row);
  selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect);
  scrollTo(found);
}

// Runs when the model's reset ends, as after a StringListModel::Change. The base class then drops
// the selection and the current row.
void UniformListView::reset() {
  ForgetAccessibleRows(this);
  QAbstractItemView::reset();
}

int UniformListView::horizontalOffset() const { return 0; }

int UniformListView::verticalOffset() const {
  return FirstVisibleRow() * RowHeight();
}

bool UniformListView::isIndexHidden(const QModelIndex& /*index*/) const {
  return false;
}

void UniformListView::setSelection(
    const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (RowCount() == 0) return;
  // A rectangle dragged upwards has a negative height; normalized, its top is the upper end.
  const QRect rows = rect.normalized();
  const QItemSelection selection(IndexOfRow(RowAt(rows.top())),
                                 IndexOfRow(RowAt(rows.bottom())));
  selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(
    const QItemSelection& selection) const {
  const int first = FirstVisibleRow();
  // One row more than fit whole, for the row partly visible at the bottom. With row 10 first and 5
  // whole rows, a selection of rows 0 to 999 is cut to 10 to 15.
  const int last = first + FullyVisibleRows();
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    const int top = std::max(range.top(), first);
    const int bottom = std::min(range.bottom(), last);
    if (top > bottom) continue;
    region += QRect(0, (top - first) * RowHeight(), viewport()->width(),
                    (bottom - top + 1) * RowHeight());
  }
  return region;
}

void UniformListView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int first = FirstVisibleRow();
  // Includes the partly visible last row. In an empty list this is -1, and the loop does not run.
  const int last = std::min(RowCount() - 1, first + FullyVisibleRows());
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = IndexOfRow(row);
    QStyleOptionViewItem item = option;
    item.rect =
        QRect(0, (row - first) * RowHeight(), viewport()->width(), RowHeight());
    if (selectionModel()->isSelected(index)) {
      item.state |= QStyle::State_Selected;
    }
    if (index == currentIndex() && hasFocus()) {
      item.state |= QStyle::State_HasFocus;
    }
    const QVariant count = index.data(StringListModel::kCountRole);
    // A model without counts gives no value for this role, and the text then has the full width.
    if (!count.isValid()) {
      itemDelegateForIndex(index)->paint(&painter, item, index);
      continue;
    }
    // The count in a column of its own at the right, the text left of it.
    const QRect whole = item.rect;
    const int count_width = CountColumnWidth();
    // With a width of 300 and a count column of 80, right() is 299: the text ends at pixel 219 and
    // the count starts at 220. Hence the added 1 for the left edge below.
    item.rect.setRight(whole.right() - count_width);
    itemDelegateForIndex(index)->paint(&painter, item, index);
    item.rect = whole;
    item.rect.setLeft(whole.right() - count_width + 1);
    item.text = count.toString();
    // The style draws the text only with this flag set. The selected state is still in the item,
    // so the highlight covers both parts of the row.
    item.features |= QStyleOptionViewItem::HasDisplay;
    item.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    style()->drawControl(QStyle::CE_ItemViewItem, &item, &painter, this);
  }
}

int UniformListView::CountColumnWidth() const {
  // Room for a count in the tens of millions, and a margin each side.
  return fontMetrics().horizontalAdvance(QStringLiteral("99.999.999")) +
         2 * kCountMargin;
}

void UniformListView::updateGeometries() {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex first = IndexOfRow(0);
  // Row 0 stands for all rows; an empty list uses the font's height. At least 1, because other
  // methods divide by it, and set before FullyVisibleRows() is called below.
  row_height_ = std::max(
      1, first.isValid()
             ? itemDelegateForIndex(first)->sizeHint(option, first).height()
             : fontMetrics().height());
  const int shown = FullyVisibleRows();
  // The largest value is the first row of the last page: 100 rows with 5 shown give 95. If all
  // rows fit, the range is 0 to 0.
  verticalScrollBar()->setRange(0, std::max(0, RowCount() - shown));
  verticalScrollBar()->setPageStep(shown);
  verticalScrollBar()->setSingleStep(1);
  QAbstractItemView::updateGeometries();
}

// The distances are in scroll bar steps, here rows and not pixels, so the picture is painted anew
// instead of shifted by them.
void UniformListView::scrollContentsBy(int /*dx*/, int /*dy*/) {
  viewport()->update();
}
