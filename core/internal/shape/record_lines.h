#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHAPE_RECORD_LINES_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHAPE_RECORD_LINES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_notes.h"

// Files of records that are not one per line: contact cards, directory
// entries, mail, JSON. Each record becomes one line of its values, joined
// by tabs, so that a record's addresses count once and no value is cut.
namespace core::internal {

// The shape that `first`, the first bytes of a text in UTF-8, begins;
// kNone for text of lines.
RecordFormat RecordFormatOf(std::string_view first);

// Turns the text of one shape, given a piece at a time, into lines.
class RecordLines {
 public:
  virtual ~RecordLines() = default;

  // Appends the lines of `text`, which goes on from the last piece, to
  // `out`; the record that goes on past it is completed later.
  virtual void Feed(std::string_view text, std::string& out);
  // Ends the text: appends what is left.
  virtual void Finish(std::string& out);

  // What was wrong with the text, naming the file and the line, where
  // something was; the rest was read as far as it could be.
  const std::optional<std::string>& problem() const { return problem_; }

 protected:
  explicit RecordLines(std::string name) : name_(std::move(name)) {}

  // Takes one line of the text, without its end.
  virtual void OnLine(std::string_view line, std::string& out) = 0;
  // Takes the end of the text.
  virtual void OnEnd(std::string& out) = 0;

  // The number of the line being taken, from 1.
  std::uint64_t line_number() const { return line_number_; }
  // Keeps the first problem: "Datei NAME, Zeile LINE: WHAT".
  void Problem(std::uint64_t line, std::string_view what);
  // Appends `value` as a field of the current record; its line breaks and
  // tabs become blanks.
  void AddField(std::string_view value, std::string& out);
  // Ends the current record's line, when it has a field.
  void EndRecord(std::string& out);

 private:
  void TakeLine(std::string_view line, std::string& out);

  const std::string name_;
  std::optional<std::string> problem_;
  std::string cut_line_;  // the line the last piece ended in
  bool cr_ends_ = false;
  std::uint64_t line_number_ = 0;
  bool record_open_ = false;
};

// The reader of `shape`, kNone excepted; `name` stands for the file.
std::unique_ptr<RecordLines> MakeRecordLines(RecordFormat shape,
                                             std::string name);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHAPE_RECORD_LINES_H_
