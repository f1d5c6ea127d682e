#include "ui/string_list_model.h"

#include <algorithm>

StringListModel::StringListModel(const core::StringList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {}

int StringListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(std::min<std::size_t>(list_.Count(), kMaxRows));
}

QVariant StringListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole ||
      !checkIndex(index, CheckIndexOption::IndexIsValid)) {
    return {};
  }
  const std::string_view entry = list_[static_cast<std::size_t>(index.row())];
  return QString::fromLatin1(entry.data(),
                             static_cast<qsizetype>(entry.size()));
}
