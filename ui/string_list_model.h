#ifndef DOMAINSAMMLER_UI_STRING_LIST_MODEL_H_
#define DOMAINSAMMLER_UI_STRING_LIST_MODEL_H_

#include <QAbstractListModel>
#include <climits>
#include <cstddef>
#include <string_view>

#include "core/string_list.h"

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
  static constexpr std::size_t kMaxRows = INT_MAX;

  // The most bytes of a row that are drawn and read out; the rest is shown
  // as "…". Copy and save keep the whole row.
  static constexpr std::size_t kMaxShownBytes = 4096;

  // `list` must outlive the model. Entries of `cut_length` bytes (0 for
  // none) may have been cut inside a character.
  explicit StringListModel(const core::StringList& list,
                           std::size_t cut_length = 0,
                           QObject* parent = nullptr);

  // How a row's bytes read: as UTF-8 when every byte of them belongs to a
  // complete UTF-8 character, else as Windows-1252, the code page of older
  // Windows-made files, a character a byte. A row cut short, at
  // `cut_length` or at kMaxShownBytes, reads as UTF-8 when all but its cut
  // last character does, and that character shows as U+FFFD.
  static QString DisplayText(std::string_view bytes,
                             std::size_t cut_length = 0);

  // The whole text of `row`, read as DisplayText() reads it but never
  // shortened: what a copy takes.
  QString WholeText(int row) const;

  // The first row from `from` on, wrapping around, whose bytes start with
  // `prefix` in either case of its ASCII letters; -1 when none does. A
  // sorted list is searched by bisection.
  int RowStartingWith(const QString& prefix, int from) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index,
                int role = Qt::DisplayRole) const override;

 private:
  const core::StringList& list_;
  std::size_t cut_length_;
};

#endif  // DOMAINSAMMLER_UI_STRING_LIST_MODEL_H_
