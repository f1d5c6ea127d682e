#include "ui/string_list_model.h"

#include <QStringDecoder>
#include <algorithm>

QString StringListModel::DisplayText(std::string_view bytes) {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(view);
  if (!utf8.hasError()) return text;
  // Older Windows-made files; Latin-1 where Qt lacks that code page. Both
  // give one character a byte, so nothing is dropped.
  QStringDecoder windows("windows-1252");
  if (!windows.isValid()) windows = QStringDecoder(QStringDecoder::Latin1);
  return windows.decode(view);
}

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
  return DisplayText(list_[static_cast<std::size_t>(index.row())]);
}
