#ifndef DOMAINSAMMLER_UI_UNIFORM_LIST_VIEW_H_
#define DOMAINSAMMLER_UI_UNIFORM_LIST_VIEW_H_

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QString>
#include <vector>

#include "window/list_menu.h"
#include "window/window_lists.h"

// A single-column list whose rows all have one height, so that showing,
// scrolling and selecting cost the same for ten rows as for ten million:
// nothing is laid out per row, only the visible rows are asked for. Over a
// StringListModel it finds typed prefixes without asking every row for its
// text; copies it leaves to its owner, which may take long for many rows.
class UniformListView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit UniformListView(QWidget* parent = nullptr);

  // Which list it shows, and so what its menu and keys offer: the address
  // list asks for a paste (see pasteRequested()).
  void SetKind(window::ListKind kind) { kind_ = kind; }

  // Asks for the selected rows to be copied (see copyRequested()).
  void CopySelection();

  void keyboardSearch(const QString& search) override;

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index,
                ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void reset() override;

 signals:
  // The user asked to replace the rows by the clipboard's text.
  void pasteRequested();
  // The user asked to copy the selected rows `ranges`.
  void copyRequested(const std::vector<window::RowRange>& ranges);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  QModelIndex moveCursor(CursorAction action,
                         Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect,
                    QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(
      const QItemSelection& selection) const override;
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  static constexpr int kCountMargin = 4;
  int CountColumnWidth() const;
  int RowCount() const;
  int RowHeight() const;
  int FirstVisibleRow() const;
  int FullyVisibleRows() const;
  QModelIndex IndexOfRow(int row) const;
  // The row under viewport height `y`, clamped to the list.
  int RowAt(int y) const;
  void Run(window::ListCommand command);

  int row_height_ = 1;
  window::ListKind kind_ = window::ListKind::kDomains;
  QString typed_;  // the prefix typed so far
  QElapsedTimer since_typed_;
};

#endif  // DOMAINSAMMLER_UI_UNIFORM_LIST_VIEW_H_
