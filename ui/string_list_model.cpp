#include "ui/string_list_model.h"

#include <algorithm>
#include <optional>

#include "core/row_text.h"
#include "window/row_search.h"
#include "window/texts.h"

QString StringListModel::DisplayText(std::string_view bytes,
                                     std::size_t cut_length) {
  return QString::fromStdString(core::RowText(bytes, cut_length));
}

StringListModel::StringListModel(const core::StringList& list,
                                 std::size_t cut_length, bool shows_counts,
                                 QObject* parent)
    : QAbstractListModel(parent),
      list_(list),
      cut_length_(cut_length),
      shows_counts_(shows_counts) {}

int StringListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is itself a row, and rows of a flat list have no children.
  if (parent.isValid()) return 0;
  return static_cast<int>(std::min<std::size_t>(list_.Count(), kMaxRows));
}

QVariant StringListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const auto row = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(list_[row], cut_length_);
    case kCountRole:
      if (!shows_counts_) return {};
      return QString::fromStdString(window::CountCell(list_.TimesMet(row)));
    case Qt::ToolTipRole:
      if (!shows_counts_) return {};
      return QString::fromStdString(window::CountsTooltip());
    case Qt::AccessibleTextRole:
      if (!shows_counts_) return {};
      return QString::fromStdString(window::RowWithCount(
          core::RowText(list_[row], cut_length_), list_.TimesMet(row)));
    default:
      return {};
  }
}

int StringListModel::RowStartingWith(const QString& prefix, int from) const {
  const QByteArray typed = prefix.toUtf8();
  const std::optional<std::size_t> row = window::RowStartingWith(
      list_, std::string_view(typed.constData(), typed.size()),
      static_cast<std::size_t>(std::max(from, 0)));
  // The search covers the whole list; a match beyond the rows a view can show counts as none.
  return row && *row < kMaxRows ? static_cast<int>(*row) : -1;
}
