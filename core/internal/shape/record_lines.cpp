#include "core/internal/shape/record_lines.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/internal/shape/record_readers.h"
#include "core/internal/shape/text_decoding.h"
#include "core/internal/sheet/cell_text.h"

namespace core::internal {
namespace {

// Longer lines are taken in parts: no record needs one, and memory stays
// bounded.
constexpr std::size_t kMaxLine = std::size_t{16} << 20;

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() &&
         EqualsIgnoringCase(text.substr(0, start.size()), start);
}

// The lines of `text`, a piece that may end inside one. Lines end at LF,
// CR LF, or, in a text that `cr_ends` (an old Mac's), at CR.
class Lines {
 public:
  explicit Lines(std::string_view text, bool cr_ends = false)
      : rest_(text), end_char_(cr_ends ? '\r' : '\n') {}
  // The next whole line; false when the piece has none left.
  bool Next(std::string_view& line) {
    const auto* end = static_cast<const char*>(
        std::memchr(rest_.data(), end_char_, rest_.size()));
    if (end == nullptr) return false;
    line = rest_.substr(0, static_cast<std::size_t>(end - rest_.data()));
    rest_.remove_prefix(line.size() + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  char end_char_;
};

// Whether `line` is a mail header field: a name of printable ASCII, a
// colon.
bool IsHeaderLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  return std::all_of(line.begin(), line.begin() + colon,
                     [](char c) { return c > ' ' && c < 127; });
}

// Whether `first` begins a message: a block of header lines that names
// at least one header that only mail has.
bool BeginsMessage(std::string_view first) {
  Lines lines(first);
  std::string_view line;
  int headers = 0;
  bool mail_header = false;
  while (lines.Next(line) && !line.empty()) {
    if (line[0] == ' ' || line[0] == '\t') continue;
    if (!IsHeaderLine(line)) return false;
    ++headers;
    for (const std::string_view name :
         {"from:", "received:", "return-path:", "message-id:", "mime-version:",
          "delivered-to:"}) {
      mail_header = mail_header || StartsWithIgnoringCase(line, name);
    }
  }
  return headers >= 2 && mail_header;
}

bool BeginsLdif(std::string_view first) {
  Lines lines(first);
  std::string_view line;
  while (lines.Next(line)) {
    if (line.empty() || line[0] == '#' || line[0] == ' ') continue;
    return StartsWithIgnoringCase(line, "version:") ||
           StartsWithIgnoringCase(line, "dn:");
  }
  return false;
}

bool BeginsJson(std::string_view first) {
  if (first.empty() || (first[0] != '[' && first[0] != '{')) return false;
  const std::size_t next = first.find_first_not_of(" \t\r\n", 1);
  return next == std::string_view::npos ||
         std::string_view("{[\"]}").find(first[next]) != std::string_view::npos;
}

}  // namespace

RecordFormat RecordFormatOf(std::string_view first) {
  if (first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
  const std::size_t start = first.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return RecordFormat::kNone;
  const std::string_view text = first.substr(start);
  if (StartsWithIgnoringCase(text, "BEGIN:VCARD")) return RecordFormat::kVcard;
  if (BeginsLdif(text)) return RecordFormat::kLdif;
  if (first.substr(0, 5) == "From ") {
    const std::size_t line_end = first.find('\n');
    if (line_end != std::string_view::npos &&
        IsHeaderLine(first.substr(line_end + 1))) {
      return RecordFormat::kMail;
    }
  }
  if (start == 0 && BeginsMessage(text)) return RecordFormat::kMail;
  if (BeginsJson(text)) return RecordFormat::kJson;
  return RecordFormat::kNone;
}

std::unique_ptr<RecordLines> MakeRecordLines(RecordFormat shape,
                                             std::string name) {
  switch (shape) {
    case RecordFormat::kVcard:
      return MakeVcardLines(std::move(name));
    case RecordFormat::kLdif:
      return MakeLdifLines(std::move(name));
    case RecordFormat::kMail:
      return MakeMailLines(std::move(name));
    case RecordFormat::kJson:
      return MakeJsonLines(std::move(name));
    case RecordFormat::kNone:
      break;
  }
  return nullptr;
}

void RecordLines::Feed(std::string_view text, std::string& out) {
  if (line_number_ == 0 && cut_line_.empty()) {
    // Only CRs: the text of an old Mac.
    cr_ends_ = text.find('\n') == std::string_view::npos &&
               text.find('\r') != std::string_view::npos;
  }
  Lines lines(text, cr_ends_);
  std::string_view line;
  while (lines.Next(line)) {
    if (cut_line_.empty()) {
      TakeLine(line, out);
    } else {
      cut_line_.append(line);
      TakeLine(cut_line_, out);
      cut_line_.clear();
    }
  }
  cut_line_.append(lines.rest());
  if (cut_line_.size() >= kMaxLine) {
    TakeLine(cut_line_, out);
    cut_line_.clear();
  }
}

void RecordLines::Finish(std::string& out) {
  if (!cut_line_.empty()) TakeLine(cut_line_, out);
  cut_line_.clear();
  OnEnd(out);
  EndRecord(out);
}

void RecordLines::TakeLine(std::string_view line, std::string& out) {
  ++line_number_;
  OnLine(line, out);
}

void RecordLines::Problem(std::uint64_t line, std::string_view what) {
  if (problem_) return;
  problem_ = "Datei " + name_ + ", Zeile " + std::to_string(line) + ": " +
             std::string(what);
}

void RecordLines::AddField(std::string_view value, std::string& out) {
  const std::size_t start = value.find_first_not_of(" \t");
  if (start == std::string_view::npos) return;
  if (record_open_) out.push_back('\t');
  record_open_ = true;
  value.remove_prefix(start);
  const bool plain = std::none_of(value.begin(), value.end(), [](char c) {
    return c == '\t' || c == '\r' || c == '\n' || c == '\0';
  });
  if (plain) {
    out.append(value);  // most values
  } else {
    AppendCellText(value, false, out);
  }
}

void RecordLines::EndRecord(std::string& out) {
  if (!record_open_) return;
  out.push_back('\n');
  record_open_ = false;
}

}  // namespace core::internal
