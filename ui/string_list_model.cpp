#include "ui/string_list_model.h"

#include <algorithm>
#include <optional>

#include "window/row_search.h"
#include "core/row_text.h"

QString StringListModel::DisplayText(std::string_view bytes,
                                     std::size_t cut_length) {
  return QString::fromStdString(core::RowText(bytes, cut_length));
}

StringListModel::StringListModel(const core::StringList& list,
                                 std::size_t cut_length, QObject* parent)
    : QAbstractListModel(parent), list_(list), cut_length_(cut_length) {}

int StringListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(std::min<std::size_t>(list_.Count(), kMaxRows));
}

QVariant StringListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole ||
      !checkIndex(index, CheckIndexOption::IndexIsValid)) {
    return {};
  }
  return DisplayText(list_[static_cast<std::size_t>(index.row())], cut_length_);
}

int StringListModel::RowStartingWith(const QString& prefix, int from) const {
  const QByteArray typed = prefix.toUtf8();
  const std::optional<std::size_t> row = window::RowStartingWith(
      list_, std::string_view(typed.constData(), typed.size()),
      static_cast<std::size_t>(std::max(from, 0)));
  return row && *row < kMaxRows ? static_cast<int>(*row) : -1;
}
