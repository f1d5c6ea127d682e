#include "ui/string_list_model.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace {

QByteArrayView ViewOf(std::string_view bytes) {
  return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

// The text of `bytes` when each of them belongs to a complete UTF-8
// character.
std::optional<QString> Utf8(std::string_view bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(ViewOf(bytes));
  if (utf8.hasError()) return std::nullopt;
  return text;
}

QString Windows1252(std::string_view bytes) {
  // Latin-1 where Qt lacks that code page. Both give one character a byte,
  // so nothing is dropped.
  QStringDecoder windows("windows-1252");
  if (!windows.isValid()) windows = QStringDecoder(QStringDecoder::Latin1);
  return windows.decode(ViewOf(bytes));
}

// How many bytes at the end of `bytes` start a UTF-8 character that does
// not end there.
std::size_t IncompleteTail(std::string_view bytes) {
  const std::size_t last = std::min<std::size_t>(3, bytes.size());
  for (std::size_t back = 1; back <= last; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = byte >= 0xF0   ? 4
                               : byte >= 0xE0 ? 3
                               : byte >= 0xC0 ? 2
                                              : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// StringListModel::DisplayText(), shortened to `max_bytes`.
QString Decoded(std::string_view bytes, std::size_t cut_length,
                std::size_t max_bytes) {
  const bool shortened = bytes.size() > max_bytes;
  if (shortened) bytes = bytes.substr(0, max_bytes);
  const std::size_t tail =
      shortened || bytes.size() == cut_length ? IncompleteTail(bytes) : 0;
  std::optional<QString> text = Utf8(bytes.substr(0, bytes.size() - tail));
  if (!text) {
    text = Windows1252(bytes);
  } else if (tail > 0 && !shortened) {
    text->append(QChar::ReplacementCharacter);
  }
  if (shortened) text->append(QChar(0x2026));  // "…"
  return *text;
}

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `bytes` start with `prefix`, ASCII letters in either case.
bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(
             prefix.begin(), prefix.end(), bytes.begin(),
             [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
}

}  // namespace

QString StringListModel::DisplayText(std::string_view bytes,
                                     std::size_t cut_length) {
  return Decoded(bytes, cut_length, kMaxShownBytes);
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

QString StringListModel::WholeText(int row) const {
  return Decoded(list_[static_cast<std::size_t>(row)], cut_length_,
                 std::string_view::npos);
}

int StringListModel::RowStartingWith(const QString& prefix, int from) const {
  const int count = rowCount();
  if (count == 0) return -1;
  const QByteArray typed = prefix.toUtf8();
  const std::string_view wanted(typed.constData(),
                                static_cast<std::size_t>(typed.size()));
  if (list_.order() == core::StringList::Order::kSorted) {
    // Domains hold no upper-case ASCII letters, and sort by their bytes.
    std::string folded(wanted);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
    int low = 0;
    int high = count;
    while (low < high) {
      const int middle = low + (high - low) / 2;
      if (list_[static_cast<std::size_t>(middle)] < folded) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low == count ||
        !StartsWith(list_[static_cast<std::size_t>(low)], folded)) {
      return -1;
    }
    // The rows with the prefix stand together: go on among them from `from`.
    const bool goes_on =
        from > low && from < count &&
        StartsWith(list_[static_cast<std::size_t>(from)], folded);
    return goes_on ? from : low;
  }
  for (int step = 0; step < count; ++step) {
    const auto row = static_cast<int>((qint64{from} + step) % count);
    if (StartsWith(list_[static_cast<std::size_t>(row)], wanted)) return row;
  }
  return -1;
}
