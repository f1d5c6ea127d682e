/*
 * Turns an .xlsx or .ods workbook into lines of text, one for each row that holds something, with
 * tabs between the columns. Open() tells the formats apart by their first bytes and the archive's
 * parts, and picks the reader or refuses the file. The caller then pulls text through
 * SheetText::Read(), which calls Fill() whenever the last piece is used up. Fill() feeds XML
 * tokens to Take(), which keeps the state of the current cell; finished cells go into a RowLine,
 * and the end of a row moves that line into text_.
 */
#include "core/internal/sheet/workbook_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/internal/sheet/cell_text.h"
#include "core/internal/sheet/shared_strings.h"
#include "core/internal/sheet/xml_reader.h"

namespace core::internal {
namespace {

using Token = XmlReader::Token;

constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr std::string_view kEmptyZipSignature = "PK\x05\x06";
constexpr std::string_view kCompoundSignature =
    "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kOdsType =
    "application/vnd.oasis.opendocument.spreadsheet";
// Rows are handed on in pieces of about this size.
constexpr std::size_t kPiece = std::size_t{256} << 10;
// Serves as the column where counting stops, and as the sign that a shared string's index is no
// number.
constexpr std::uint64_t kNoColumn = std::numeric_limits<std::uint64_t>::max();

Failure NoWorkbook(const std::string& name) {
  return Failure("Datei " + name +
                 " ist ein ZIP-Archiv, aber keine Tabelle (.xlsx oder .ods)");
}

// The decimal number `digits`, or `otherwise` where they are none or more
// than a number holds.
std::uint64_t Number(std::string_view digits, std::uint64_t otherwise) {
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  // The digits must reach the end: "12x" stops early and gives the other value, as does a number
  // with a blank before it.
  return error == std::errc() && stop == end ? value : otherwise;
}

// `text` without the blanks and line ends around it.
std::string_view Trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  // A character other than a blank exists by now, so the search from the back finds one too. For "
  // 7" and a line end, begin is 1 and the length 1 + 1 - 1 = 1.
  return text.substr(begin, text.find_last_not_of(" \t\r\n") + 1 - begin);
}

// One row's line: the text of its cells at their columns, joined by tabs.
class RowLine {
 public:
  RowLine(ZipArchive& archive, std::string part)
      : archive_(archive), part_(std::move(part)) {}

  void Begin() {
    line_.clear();
    last_column_ = 0;
  }
  // Adds a cell with `text` at `column`, right of those before it.
  void Cell(std::uint64_t column, std::string_view text) {
    StartCell(column);
    Spend(text.size());
    line_.append(text);
  }
  // Adds a cell at `column` whose text the caller appends to the line
  // returned, spending what it appends.
  std::string& StartCell(std::uint64_t column) {
    // Columns count from 0. After a cell at column 0, one at column 3 gets three tabs; a first
    // cell at column 2 gets two, for the empty ones before it.
    std::uint64_t tabs = column > last_column_ ? column - last_column_ : 0;
    // A cell whose column is not beyond the last one still gets a tab, or its text would run into
    // its neighbour's.
    if (!line_.empty()) tabs = std::max<std::uint64_t>(tabs, 1);
    Spend(tabs);
    line_.append(static_cast<std::size_t>(tabs), '\t');
    last_column_ = column;
    return line_;
  }
  // Appends the line `times` times to `out`, unless it is empty.
  void End(std::string& out, std::uint64_t times = 1) {
    // An empty row gives no line, however often it is repeated, so lines do not match the row
    // numbers of the sheet.
    if (line_.empty()) return;
    // The first copy was spent while it was made, so the further ones are counted here. times must
    // be at least 1, or times - 1 would wrap around.
    archive_.Spend(line_.size() + 1, times - 1, part_);
    line_ += '\n';
    if (out.empty() && times == 1) {
      out.swap(line_);  // a huge row is not copied
      return;
    }
    for (std::uint64_t i = 0; i < times; ++i) out += line_;
  }
  // Counts `size` bytes made against the archive's bound: a megabyte at a
  // time, as the archive is shared with another thread.
  void Spend(std::uint64_t size) {
    // unspent_ never exceeds kUncounted, so the subtraction cannot wrap. With 1,000,000 bytes
    // unspent, 48,576 more just fit; one byte beyond that passes the whole sum on to the archive.
    if (size <= kUncounted - unspent_) {
      unspent_ += size;
      return;
    }
    archive_.Spend(unspent_ + size, part_);
    unspent_ = 0;
  }

 private:
  static constexpr std::uint64_t kUncounted = std::uint64_t{1} << 20;

  ZipArchive& archive_;
  std::string part_;
  std::string line_;
  std::uint64_t last_column_ = 0;
  std::uint64_t unspent_ = 0;
};

// What a workbook's readers share: the archive and the text made, handed
// out a piece at a time.
class SheetText : public WorkbookText {
 public:
  explicit SheetText(std::unique_ptr<ZipArchive> archive)
      : archive_(std::move(archive)) {}

  std::size_t Read(char* into, std::size_t size) override {
    // The last Fill() returns false but may leave rows in text_, so ended_ is looked at once those
    // have been handed out. When nothing was left, the loop comes round again and returns 0.
    while (handed_ == text_.size()) {
      if (ended_) return 0;
      text_.clear();
      handed_ = 0;
      ended_ = !Fill();
    }
    const std::size_t step = std::min(size, text_.size() - handed_);
    std::memcpy(into, text_.data() + handed_, step);
    handed_ += step;
    return step;
  }
  std::uint64_t done() const override { return archive_->packed_read(); }
  std::uint64_t total() const override { return archive_->bytes().size(); }

 protected:
  // Appends rows to text_, about a piece; false once the last is there.
  virtual bool Fill() = 0;

  std::unique_ptr<ZipArchive> archive_;
  std::string text_;

 private:
  // How much of text_ the caller has had; Fill() runs when this has reached its end and text_ has
  // been cleared.
  std::size_t handed_ = 0;
  bool ended_ = false;
};

// A relationship of an OOXML part: what it is and where it points.
struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // the part's name in the archive
};

// The folder of a part's name, with its "/".
std::string_view FolderOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string_view()
                                         : part.substr(0, slash + 1);
}

// The part that `target`, written in the relationships of `source`, names.
std::string ResolveTarget(std::string_view source, std::string_view target) {
  std::string decoded;
  // "%20" becomes a blank; a "%" without two hexadecimal digits after it stays as it is.
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size() &&
        HexDigit(target[i + 1]) >= 0 && HexDigit(target[i + 2]) >= 0) {
      decoded += static_cast<char>(HexDigit(target[i + 1]) * 16 +
                                   HexDigit(target[i + 2]));
      i += 2;
    } else {
      decoded += target[i];
    }
  }
  // A leading "/" starts from the archive's root, anything else from the folder of the source:
  // "worksheets/sheet1.xml" in "xl/workbook.xml" gives "xl/worksheets/sheet1.xml".
  const std::string path = decoded.starts_with('/')
                               ? decoded.substr(1)
                               : std::string(FolderOf(source)) + decoded;
  // The parts are views into path, which must stay unchanged until they are joined. "xl/../a//b"
  // ends as "a/b"; a ".." above the root is dropped.
  std::vector<std::string_view> parts;
  std::string_view rest = path;
  while (!rest.empty()) {
    // Without a further slash the search gives npos, which the minimum turns into the rest's whole
    // length; the last part then leaves rest empty and ends the loop.
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    const std::string_view part = rest.substr(0, slash);
    rest.remove_prefix(std::min(slash + 1, rest.size()));
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string resolved;
  for (const std::string_view part : parts) {
    if (!resolved.empty()) resolved += '/';
    resolved += part;
  }
  return resolved;
}

// The relationships of the part `source`; none where it has no such part.
std::vector<Relationship> ReadRelationships(ZipArchive& archive,
                                            std::string_view source) {
  // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels"; for the empty source it is
  // "_rels/.rels", the relationships of the package itself.
  const std::string name = std::string(FolderOf(source)) + "_rels/" +
                           std::string(source.substr(FolderOf(source).size())) +
                           ".rels";
  std::vector<Relationship> found;
  const ZipEntry* entry = archive.Find(name);
  if (entry == nullptr) return found;
  EntryReader reader(archive, *entry);
  XmlReader xml(reader);
  for (Token token; (token = xml.Next()) != Token::kDone;) {
    if (token != Token::kStart || xml.name() != "Relationship") continue;
    // An external target lies outside the archive and must not be resolved to the name of a part.
    if (xml.Attribute("TargetMode").value_or("") == "External") continue;
    Relationship relationship;
    relationship.id = xml.Attribute("Id").value_or("");
    relationship.type = xml.Attribute("Type").value_or("");
    relationship.target =
        ResolveTarget(source, xml.Attribute("Target").value_or(""));
    found.push_back(std::move(relationship));
  }
  return found;
}

// An .xlsx (or .xlsm) workbook: its worksheets in the workbook's order, as
// the workbook part and its relationships name them.
class XlsxText final : public SheetText {
 public:
  XlsxText(std::unique_ptr<ZipArchive> archive, const std::string& workbook);

 private:
  bool Fill() override;
  // Handles one token of the sheet being read.
  void Take(Token token);
  void EndCell();

  std::vector<const ZipEntry*> sheets_;
  std::size_t next_sheet_ = 0;
  // xml_ reads from *entry_, so entry_ is made first and reset last. Both are null between two
  // sheets.
  std::unique_ptr<EntryReader> entry_;
  std::unique_ptr<XmlReader> xml_;
  std::unique_ptr<RowLine> row_;
  std::unique_ptr<SharedStrings> shared_;
  // The cell being read.
  std::uint64_t next_column_ = 0;
  // Counted from 0, as RowLine expects; next_column_ is where a cell goes that does not name its
  // place.
  std::uint64_t column_ = 0;
  std::string type_;
  std::string raw_;
  bool in_cell_ = false;
  bool in_inline_ = false;
  bool taking_ = false;
  int in_phonetic_ = 0;
};

XlsxText::XlsxText(std::unique_ptr<ZipArchive> archive,
                   const std::string& workbook)
    : SheetText(std::move(archive)) {
  const ZipEntry* entry = archive_->Find(workbook);
  if (entry == nullptr) throw NoWorkbook(archive_->file_name());
  const std::vector<Relationship> relationships =
      ReadRelationships(*archive_, entry->name);
  std::vector<std::string> ids;
  {
    EntryReader reader(*archive_, *entry);
    XmlReader xml(reader);
    Token token = xml.Next();
    // Another root element means that this is some other archive, which gets the message for that
    // and not the one for a damaged file.
    if (token != Token::kStart || xml.name() != "workbook") {
      throw NoWorkbook(archive_->file_name());
    }
    while ((token = xml.Next()) != Token::kDone) {
      if (token == Token::kStart && xml.name() == "sheet") {
        // This id is that of the relationship, looked up below. Nothing else about the sheet is
        // examined, so hidden ones are read as well.
        ids.emplace_back(xml.Attribute("id").value_or(""));
      }
    }
  }
  for (const std::string& id : ids) {
    const auto sheet =
        std::find_if(relationships.begin(), relationships.end(),
                     [&](const Relationship& r) { return r.id == id; });
    // A sheet listed without a relationship, or whose part is absent, ends the opening: its rows
    // would otherwise be missing without notice.
    if (sheet == relationships.end()) archive_->Damaged(entry->name);
    if (!sheet->type.ends_with("/worksheet")) continue;  // a chart, a dialog
    const ZipEntry* part = archive_->Find(sheet->target);
    if (part == nullptr) archive_->Damaged(sheet->target);
    sheets_.push_back(part);
  }
  // Without such a part shared_ stays null, which is an error only once a cell refers to a shared
  // string.
  for (const Relationship& relationship : relationships) {
    if (!relationship.type.ends_with("/sharedStrings")) continue;
    const ZipEntry* part = archive_->Find(relationship.target);
    if (part == nullptr) archive_->Damaged(relationship.target);
    shared_ = std::make_unique<SharedStrings>(*archive_, *part);
  }
}

bool XlsxText::Fill() {
  // text_ grows only when a row ends, so a piece holds whole lines and may exceed kPiece by a long
  // one. A row begun in one call goes on in the next, its state being kept in the members.
  while (text_.size() < kPiece) {
    if (!xml_) {
      if (next_sheet_ == sheets_.size()) return false;
      const ZipEntry& sheet = *sheets_[next_sheet_++];
      entry_ = std::make_unique<EntryReader>(*archive_, sheet);
      xml_ = std::make_unique<XmlReader>(*entry_);
      row_ = std::make_unique<RowLine>(*archive_, sheet.name);
    }
    const Token token = xml_->Next();
    if (token == Token::kDone) {
      xml_.reset();
      entry_.reset();
      continue;
    }
    Take(token);
  }
  return true;
}

void XlsxText::Take(Token token) {
  if (token == Token::kText) {
    // Text counts only where a "v" or "t" has switched taking_ on; a formula in "f" is thus passed
    // over.
    if (taking_) raw_ += xml_->text();
    return;
  }
  const std::string_view name = xml_->name();
  const bool start = token == Token::kStart;
  if (name == "c") {
    if (!start) return EndCell();
    in_cell_ = true;
    raw_.clear();
    type_ = xml_->Attribute("t").value_or("n");
    column_ = next_column_;
    if (const auto reference = xml_->Attribute("r")) {
      std::uint64_t column = 0;
      std::size_t letters = 0;
      // The letters are a number in base 26 with A as 1: "BC12" gives 2, then 2 * 26 + 3 = 55, so
      // column 54. Eight letters at most keep the value well within 64 bits.
      for (; letters < reference->size() && letters < 8; ++letters) {
        const char c = (*reference)[letters];
        if (c < 'A' || c > 'Z') break;
        column = column * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
      }
      // A reference without capital letters in front leaves the cell at the next column.
      if (letters > 0) column_ = column - 1;
    }
  } else if (name == "v") {
    taking_ = start && in_cell_;
  } else if (name == "is") {
    in_inline_ = start;
  } else if (name == "rPh") {
    in_phonetic_ += start ? 1 : -1;
  } else if (name == "t") {
    // The end tag switches taking_ off as well. Inline text may come in several "t" runs, which
    // raw_ joins.
    taking_ = start && in_inline_ && in_phonetic_ == 0;
  } else if (name == "row") {
    if (start) {
      // The row's own number is not looked at, so rows left out of the sheet give no blank lines.
      row_->Begin();
      next_column_ = 0;
    } else {
      row_->End(text_);
    }
  }
}

void XlsxText::EndCell() {
  in_cell_ = false;
  taking_ = false;
  // Set before the return for an empty cell, which takes up its column all the same.
  next_column_ = column_ + 1;
  // Every character of the raw text gives one at least.
  if (raw_.empty()) return;
  if (type_ == "s") {
    const std::string_view index = Trimmed(raw_);
    const std::uint64_t i = Number(index, kNoColumn);
    // An index that is no number is refused here; one beyond the last string is refused by At(),
    // which may first wait for the reading to get that far.
    if (!shared_ || i == kNoColumn) archive_->Damaged(entry_->name());
    const std::string_view shared = shared_->At(i, entry_->name());
    // An empty string needs no cell: the tabs are worked out from the column of the next one that
    // has text.
    if (!shared.empty()) row_->Cell(column_, shared);
  } else {
    // Numbers, booleans and inline strings go out as the file stores them, with no number format
    // applied.
    std::string& line = row_->StartCell(column_);
    const std::size_t before = line.size();
    AppendCellText(raw_, true, line);
    // Spent afterwards, since escapes and line breaks can make the text shorter than raw_.
    row_->Spend(line.size() - before);
  }
  // clear() would keep the memory of a huge cell, so it is given back by a swap.
  if (raw_.capacity() > kPiece) std::string().swap(raw_);
}

// An OpenDocument spreadsheet (.ods): every table of its content.xml.
class OdsText final : public SheetText {
 public:
  // The move hands over the pointer, not the ZipArchive itself, so content still refers to a
  // living entry. entry_ must stay declared before xml_, which reads from it.
  OdsText(std::unique_ptr<ZipArchive> archive, const ZipEntry& content)
      : SheetText(std::move(archive)),
        entry_(*archive_, content),
        xml_(entry_),
        row_(*archive_, content.name) {}

 private:
  bool Fill() override;
  void Take(Token token);
  void TakeInCell(Token token);
  void EndCell();

  EntryReader entry_;
  XmlReader xml_;
  RowLine row_;
  std::uint64_t rows_repeated_ = 1;
  std::uint64_t column_ = 0;
  std::uint64_t columns_repeated_ = 1;
  bool in_cell_ = false;
  // Depth inside the cell; where an element whose text is not the cell's
  // (a comment, a frame) began, or 0.
  int depth_ = 0;
  int skipped_from_ = 0;
  // Paragraphs and headings seen so far in the cell; from the second on, a blank goes before each.
  int paragraphs_ = 0;
  std::string cell_;
};

// Where a table begins or ends is not looked at, so the rows of all tables follow one another
// directly.
bool OdsText::Fill() {
  while (text_.size() < kPiece) {
    const Token token = xml_.Next();
    if (token == Token::kDone) return false;
    Take(token);
  }
  return true;
}

std::uint64_t AtLeastOne(std::optional<std::string_view> count) {
  // A count that is missing, malformed or 0 becomes 1, which RowLine::End() relies on.
  return std::max<std::uint64_t>(Number(count.value_or(""), 1), 1);
}

void OdsText::Take(Token token) {
  // Everything up to the cell's own end goes there, so the rows and cells of a table nested in a
  // cell are not taken for the sheet's.
  if (in_cell_) return TakeInCell(token);
  if (token == Token::kText) return;
  const std::string_view name = xml_.name();
  const bool start = token == Token::kStart;
  if (name == "table-row") {
    if (start) {
      row_.Begin();
      column_ = 0;
      rows_repeated_ = AtLeastOne(xml_.Attribute("number-rows-repeated"));
    } else {
      row_.End(text_, rows_repeated_);
    }
  } else if (start && (name == "table-cell" || name == "covered-table-cell")) {
    in_cell_ = true;
    depth_ = 0;
    skipped_from_ = 0;
    paragraphs_ = 0;
    cell_.clear();
    columns_repeated_ = AtLeastOne(xml_.Attribute("number-columns-repeated"));
  }
}

void OdsText::TakeInCell(Token token) {
  if (token == Token::kText) {
    // Text directly in the cell, such as the line breaks between its paragraphs, is at depth 0 and
    // not part of its content.
    if (depth_ > 0 && skipped_from_ == 0) {
      row_.Spend(xml_.text().size());
      AppendCellText(xml_.text(), false, cell_);
    }
    return;
  }
  if (token == Token::kEnd) {
    if (depth_ == 0) return EndCell();
    // Compared before depth_ goes down, as skipped_from_ holds the depth inside the element. A
    // comment at depth 1 sets it to 1; the end of its paragraph at depth 2 changes nothing, and
    // its own end sets it back to 0.
    if (depth_ == skipped_from_) skipped_from_ = 0;
    --depth_;
    return;
  }
  // Counted even within a skipped element, or its end tags would bring depth_ to 0 too early and
  // end the cell.
  ++depth_;
  if (skipped_from_ != 0) return;
  const std::string_view name = xml_.name();
  if (depth_ == 1) {
    // Directly in a cell, paragraphs and headings alone hold its text. Deeper down, elements such
    // as spans and links are let through, and their text counts.
    if (name != "p" && name != "h") {
      skipped_from_ = depth_;
    } else if (paragraphs_++ > 0) {
      cell_ += ' ';
    }
  } else if (name == "s") {
    // Stands for a run of blanks: c="3" gives three, and no "c" gives one.
    const std::uint64_t blanks = AtLeastOne(xml_.Attribute("c"));
    row_.Spend(blanks);
    cell_.append(static_cast<std::size_t>(blanks), ' ');
  } else if (name == "tab" || name == "line-break") {
    cell_ += ' ';
  } else if (name == "annotation" || name == "note") {
    skipped_from_ = depth_;
  }
}

void OdsText::EndCell() {
  in_cell_ = false;
  if (!cell_.empty()) {
    // Text "x" at column 2 repeated 3 times fills columns 2, 3 and 4, and the next cell starts at
    // 5. Each copy is spent by Cell(). An empty cell adds nothing and just moves the column on.
    for (std::uint64_t i = 0; i < columns_repeated_; ++i) {
      row_.Cell(column_ + i, cell_);
    }
  }
  // Stops at the largest value instead of wrapping round to the first columns.
  column_ = columns_repeated_ > kNoColumn - column_
                ? kNoColumn
                : column_ + columns_repeated_;
}

// The first `size` bytes of the entry `name`, or "".
std::string Beginning(ZipArchive& archive, std::string_view name,
                      std::size_t size) {
  const ZipEntry* entry = archive.Find(name);
  if (entry == nullptr) return {};
  EntryReader reader(archive, *entry);
  std::string bytes(size, '\0');
  std::size_t got = 0;
  // One Read() may give fewer bytes than asked for; 0 is taken as the end, and the result is then
  // shorter than size.
  while (got < size) {
    const std::size_t more = reader.Read(bytes.data() + got, size - got);
    if (more == 0) break;
    got += more;
  }
  bytes.resize(got);
  return bytes;
}

// An OLE compound file: an encrypted workbook, an .xls, or another old
// Office file, told apart by the names of its streams.
[[noreturn]] void RefuseCompoundFile(const ArchiveBytes& bytes,
                                     const std::string& name) {
  // The directory's entries lie at multiples of 128 bytes: a UTF-16 name,
  // its size in bytes with the final NUL, and the kind (2, a stream).
  const auto is_stream = [](const char* entry, std::u16string_view stream) {
    // For "Workbook" the size is (8 + 1) * 2 = 18, which fits the low byte at 64, so the high byte
    // at 65 must be 0.
    if (static_cast<unsigned char>(entry[64]) != (stream.size() + 1) * 2 ||
        entry[65] != 0 || entry[66] != 2) {
      return false;
    }
    for (std::size_t i = 0; i < stream.size(); ++i) {
      // The names sought are plain ASCII, so each unit is the character followed by a zero byte.
      if (static_cast<unsigned char>(entry[2 * i]) != stream[i] ||
          entry[2 * i + 1] != 0) {
        return false;
      }
    }
    return true;
  };
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::string block(kBlock, '\0');
  bool workbook = false;
  for (std::uint64_t at = 0; at + 128 <= bytes.size(); at += kBlock) {
    // Cut down to whole entries: a tail of 300 bytes is read as 256. As kBlock is a multiple of
    // 128, no entry straddles two blocks. Every slot is tested, without following the file's own
    // tables to the directory.
    const auto size = static_cast<std::size_t>(
        std::min<std::uint64_t>(kBlock, bytes.size() - at) / 128 * 128);
    if (!bytes.Read(at, block.data(), size)) throw Failure::CannotOpen(name);
    for (std::size_t entry = 0; entry < size; entry += 128) {
      if (is_stream(&block[entry], u"EncryptedPackage")) {
        throw Failure("Datei " + name +
                      " ist verschlüsselt; bitte ohne Kennwort speichern");
      }
      // Only noted for now, since the stream of an encrypted workbook may still come and its
      // message goes first.
      workbook = workbook || is_stream(&block[entry], u"Workbook") ||
                 is_stream(&block[entry], u"Book");
    }
  }
  if (workbook) {
    throw Failure(
        "Datei " + name +
        " ist eine alte Excel-Datei (.xls); bitte als .xlsx speichern");
  }
  throw Failure("Datei " + name +
                " ist eine Office-Datei im alten Format, weder Text noch "
                "Tabelle");
}

std::unique_ptr<WorkbookText> Open(ArchiveBytes bytes,
                                   const std::string& name) {
  char first[kSignatureSize] = {};
  // A file shorter than the signature is read as far as it goes and then does not match.
  const std::size_t size = static_cast<std::size_t>(
      std::min<std::uint64_t>(bytes.size(), kSignatureSize));
  if (!bytes.Read(0, first, size)) throw Failure::CannotOpen(name);
  if (std::string_view(first, size) == kCompoundSignature) {
    RefuseCompoundFile(bytes, name);
  }
  auto archive = std::make_unique<ZipArchive>(std::move(bytes), name);
  // Somewhat more than the type itself is read, and just its beginning compared, so a template's
  // type, which goes on with "-template", passes too.
  const std::string mimetype =
      Beginning(*archive, "mimetype", kOdsType.size() + 32);
  if (mimetype.starts_with(kOdsType)) {
    const ZipEntry* content = archive->Find("content.xml");
    if (content == nullptr) archive->Damaged("content.xml");
    return std::make_unique<OdsText>(std::move(archive), *content);
  }
  // An archive that names another type, such as a text document, is turned away before any part of
  // an .xlsx is looked for.
  if (!mimetype.empty()) throw NoWorkbook(name);
  // The usual place, kept when the package names no main part; should it name several, the last
  // one counts.
  std::string workbook = "xl/workbook.xml";
  for (const Relationship& relationship : ReadRelationships(*archive, "")) {
    if (relationship.type.ends_with("/officeDocument")) {
      workbook = relationship.target;
    }
  }
  return std::make_unique<XlsxText>(std::move(archive), workbook);
}

}  // namespace

// Compound files count as well, although none can be read: this way they reach Open(), which tells
// the user what to do about them.
bool BeginsWorkbook(std::string_view first) {
  return first.starts_with(kZipSignature) ||
         first.starts_with(kEmptyZipSignature) ||
         first.starts_with(kCompoundSignature);
}

std::unique_ptr<WorkbookText> OpenWorkbook(NativeFile file,
                                           std::optional<std::uint64_t> base,
                                           std::string_view first,
                                           const std::string& name,
                                           const KeepWaiting& keep_waiting) {
  const std::optional<std::uint64_t> size = RegularFileSize(file);
  // A regular file is read in place, from base on. The test that base is within the size also
  // keeps the subtraction below from wrapping.
  if (base && size && *base <= *size) {
    return Open(ArchiveBytes(file, *base, *size - *base), name);
  }
  // Anything else, such as a pipe, cannot be read at an offset and is taken into memory. first
  // must be just the bytes already consumed, as every offset in the archive depends on them.
  std::optional<std::string> rest = ReadRest(file, keep_waiting);
  if (!rest) throw Failure::CannotOpen(name);
  return Open(ArchiveBytes(std::string(first) + *rest), name);
}

std::unique_ptr<WorkbookText> OpenWorkbook(std::string bytes,
                                           const std::string& name) {
  return Open(ArchiveBytes(std::move(bytes)), name);
}

}  // namespace core::internal
