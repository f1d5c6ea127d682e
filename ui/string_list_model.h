#ifndef DOMAINSAMMLER_UI_STRING_LIST_MODEL_H_
#define DOMAINSAMMLER_UI_STRING_LIST_MODEL_H_

#include <QAbstractListModel>
#include <climits>
#include <cstddef>
#include <string_view>

#include "core/row_text.h"
#include "core/string_list.h"
#include "window/window_lists.h"

// Shows a core::StringList as read-only rows, with no object per entry.
// The list is only read, so another thread may read it at the same time.
class StringListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // Brackets a change of the list: views show the new content once it ends,
  // also when the change is cut short by a failure.
  class Change {
   public:
    explicit Change(StringListModel& model) : model_(model) {
      model_.beginResetModel();
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    ~Change() { model_.endResetModel(); }

   private:
    StringListModel& model_;
  };

  // The most rows a view can show; a list created with this capacity shows
  // all its entries.
  static constexpr std::size_t kMaxRows = window::WindowLists::kMaxRows;

  // The count beside a row (see window::CountCell()), for a model that
  // shows counts; a view draws it right-aligned in the row.
  static constexpr int kCountRole = Qt::UserRole + 1;

  // `list` must outlive the model. Entries of `cut_length` bytes (0 for
  // none) may have been cut inside a character. With `shows_counts`, each
  // row has its count (core::StringList::TimesMet()) beside it.
  explicit StringListModel(const core::StringList& list,
                           std::size_t cut_length = 0,
                           bool shows_counts = false,
                           QObject* parent = nullptr);

  // How a row's bytes read (see core::RowText()).
  static QString DisplayText(std::string_view bytes,
                             std::size_t cut_length = 0);

  // The row that typing `prefix` moves to, from `from` on (see
  // window::RowStartingWith()); -1 when none.
  int RowStartingWith(const QString& prefix, int from) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index,
                int role = Qt::DisplayRole) const override;

 private:
  const core::StringList& list_;
  std::size_t cut_length_;
  bool shows_counts_;
};

#endif  // DOMAINSAMMLER_UI_STRING_LIST_MODEL_H_
