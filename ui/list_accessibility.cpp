/*
 * Presents a UniformListView to screen readers as a list with one child object per row. Qt calls
 * the factory for the view and gets the list object, which makes row objects as they are asked for
 * and remembers their ids. Rows hold no text; they look up the model through the view at each
 * call. When the view's rows change, ForgetAccessibleRows() must drop the remembered objects.
 */
#include "ui/list_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include "ui/uniform_list_view.h"

namespace {

// One row of a UniformListView; it reads the row afresh whenever asked.
class AccessibleRow : public QAccessibleInterface {
 public:
  AccessibleRow(UniformListView* view, int row) : view_(view), row_(row) {}

  int row() const { return row_; }

  // False once the view or its model is gone, or when the model gives no index for this row
  // number.
  bool isValid() const override { return Index().isValid(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return view_ ? view_->window()->windowHandle() : nullptr;
  }
  // Goes through Qt's cache, so it yields the same object that made the row; indexOfChild()
  // compares against it.
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(view_);
  }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override {
    return -1;
  }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override {
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name) return {};
    // With what the row shows beside its text, as "firma.de, 12 Adressen".
    const QVariant spoken = Index().data(Qt::AccessibleTextRole);
    return spoken.isValid() ? spoken.toString() : Index().data().toString();
  }
  void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}

  QRect rect() const override {
    const QRect local = Shown();
    // An empty rectangle also covers a view that is gone, so the view is not touched below.
    if (local.isEmpty()) return {};
    return {view_->viewport()->mapToGlobal(local.topLeft()), local.size()};
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    const QModelIndex index = Index();
    if (!index.isValid()) return state;
    state.selectable = true;
    state.focusable = true;
    state.selected = view_->selectionModel()->isSelected(index);
    // A current row counts as focused only while the view itself has the keyboard focus.
    state.focused = view_->hasFocus() && view_->currentIndex() == index;
    state.invisible = Shown().isEmpty();
    state.offscreen = state.invisible;
    return state;
  }

 private:
  // Where the row shows in the view; empty when it is scrolled away.
  QRect Shown() const {
    if (!view_) return {};
    const QRect local = view_->visualRect(Index());
    return local.intersects(view_->viewport()->rect()) ? local : QRect();
  }

  QModelIndex Index() const {
    if (!view_ || view_->model() == nullptr) return {};
    return view_->model()->index(row_, 0, view_->rootIndex());
  }

  // Becomes null when the view is destroyed, which a row object may outlive.
  QPointer<UniformListView> view_;
  // A position, not a model index: after rows are inserted above, the same object would speak for
  // another row.
  int row_;
};

// The list itself. Asking twice for a row returns the same object until ForgetRows() is called.
class AccessibleUniformList : public QAccessibleWidget {
 public:
  explicit AccessibleUniformList(UniformListView* view)
      : QAccessibleWidget(view, QAccessible::List) {}
  AccessibleUniformList(const AccessibleUniformList&) = delete;
  AccessibleUniformList& operator=(const AccessibleUniformList&) = delete;
  // The cache owns the rows and would keep them after the list has gone, so they are deleted here.
  ~AccessibleUniformList() override { ForgetRows(); }

  int childCount() const override {
    const QAbstractItemModel* model = View()->model();
    return model != nullptr ? model->rowCount(View()->rootIndex()) : 0;
  }

  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    const auto known = rows_.constFind(index);
    if (known != rows_.constEnd()) {
      return QAccessible::accessibleInterface(*known);
    }
    auto* row = new AccessibleRow(View(), index);
    // Registering hands the row to Qt's cache; from then on it must be deleted through its id, not
    // with delete.
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr || child->role() != QAccessible::ListItem ||
        child->parent() != this) {
      return -1;
    }
    // The cast holds because the checks above admit only list items whose parent is this list, and
    // child() makes those as AccessibleRow.
    return static_cast<const AccessibleRow*>(child)->row();
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    // The caller gives screen coordinates, while indexAt() expects them relative to the viewport.
    const QPoint point = View()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = View()->indexAt(point);
    return index.isValid() ? child(index.row()) : nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = View()->currentIndex();
    return View()->hasFocus() && current.isValid() ? child(current.row())
                                                   : nullptr;
  }

  // Destroys the row objects, so pointers that child() returned earlier must not be used
  // afterwards. Later requests make new ones.
  void ForgetRows() {
    for (const QAccessible::Id id : std::as_const(rows_)) {
      QAccessible::deleteAccessibleInterface(id);
    }
    rows_.clear();
  }

 private:
  UniformListView* View() const {
    return static_cast<UniformListView*>(widget());
  }

  // The row objects made so far, by row; owned by QAccessible's cache.
  mutable QHash<int, QAccessible::Id> rows_;
};

}  // namespace

QAccessibleInterface* UniformListAccessibleFactory(const QString& class_name,
                                                   QObject* object) {
  if (class_name == QLatin1String("UniformListView") && object != nullptr &&
      object->isWidgetType()) {
    return new AccessibleUniformList(static_cast<UniformListView*>(object));
  }
  // Null leaves the object to Qt's other factories.
  return nullptr;
}

void ForgetAccessibleRows(UniformListView* view) {
  // The query below would create an interface for a view that has none, which is needless work
  // while no assistive technology is active.
  if (!QAccessible::isActive()) return;
  if (auto* list = dynamic_cast<AccessibleUniformList*>(
          QAccessible::queryAccessibleInterface(view))) {
    list->ForgetRows();
  }
}
