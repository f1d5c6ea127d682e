#include "ui/string_list_model.h"

#include "core/failure.h"

StringListModel::StringListModel(const core::StringList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {}

int StringListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.Count());
}

QVariant StringListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole ||
      !checkIndex(index, CheckIndexOption::IndexIsValid)) {
    return {};
  }
  try {
    const std::string_view entry = list_[static_cast<std::size_t>(index.row())];
    return QString::fromLatin1(entry.data(),
                               static_cast<qsizetype>(entry.size()));
  } catch (const core::Failure&) {
    // Sorting pending entries ran out of memory; the row stays blank rather
    // than an exception crossing the view's painting.
    return {};
  }
}
