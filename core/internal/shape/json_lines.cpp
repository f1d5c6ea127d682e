#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/internal/base/utf16_text.h"
#include "core/internal/base/utf8.h"
#include "core/internal/shape/record_readers.h"
#include "core/internal/sheet/cell_text.h"

namespace core::internal {
namespace {

// A string longer than this goes out in parts, as a value.
constexpr std::size_t kMaxString = std::size_t{1} << 20;
// Deeper nesting is counted, not told apart.
constexpr std::size_t kKnownDepth = 4096;

// Takes JSON a byte at a time: only strings and brackets matter. A string
// is held until what follows tells a value from a key.
class JsonLines final : public RecordLines {
 public:
  explicit JsonLines(std::string name) : RecordLines(std::move(name)) {}

  void Feed(std::string_view text, std::string& out) override;
  void Finish(std::string& out) override;

 private:
  void OnLine(std::string_view, std::string&) override {}
  void OnEnd(std::string&) override {}

  void Take(char c, std::string& out);
  void TakeInString(char c);
  void TakeEscape(char c);
  // Puts out the string held, when it is a value.
  void Settle(bool is_key, std::string& out);
  void Open(char bracket);
  void Close(std::string& out);

  enum class State { kOutside, kString, kEscape, kUnicode };
  State state_ = State::kOutside;
  std::string string_;
  bool held_ = false;  // string_ waits for what follows it
  char16_t unit_ = 0;
  int unit_digits_ = 0;
  Utf16Units units_;      // what \u escapes give
  std::string brackets_;  // the open ones, up to kKnownDepth
  std::size_t depth_ = 0;
  // The depth inside the outermost array met, 0 before one.
  std::size_t records_at_ = 0;
  std::uint64_t line_ = 1;  // of the byte being taken
  std::uint64_t string_line_ = 0;
};

void JsonLines::Feed(std::string_view text, std::string& out) {
  for (const char c : text) {
    Take(c, out);
    if (c == '\n') ++line_;
  }
}

void JsonLines::Take(char c, std::string& out) {
  switch (state_) {
    case State::kString:
      TakeInString(c);
      if (string_.size() >= kMaxString) Settle(false, out);
      return;
    case State::kEscape:
      TakeEscape(c);
      return;
    case State::kUnicode: {
      const int digit = HexDigit(c);
      if (digit < 0) {
        Problem(line_, "ungültige \\u-Folge");
        state_ = State::kString;
        TakeInString(c);
        return;
      }
      unit_ = static_cast<char16_t>(unit_ * 16 + digit);
      if (++unit_digits_ == 4) {
        units_.Put(unit_, string_);
        state_ = State::kString;
      }
      return;
    }
    case State::kOutside:
      break;
  }
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return;
  if (held_) Settle(c == ':', out);
  if (c == '"') {
    state_ = State::kString;
    held_ = true;
    string_line_ = line_;
  } else if (c == '{' || c == '[') {
    Open(c);
  } else if (c == '}' || c == ']') {
    Close(out);
  }
}

void JsonLines::TakeInString(char c) {
  if (c == '"') {
    state_ = State::kOutside;
  } else if (c == '\\') {
    state_ = State::kEscape;
  } else {
    units_.Finish(string_);  // a lone high surrogate
    string_.push_back(c);
  }
}

void JsonLines::TakeEscape(char c) {
  state_ = State::kString;
  switch (c) {
    case 'u':
      state_ = State::kUnicode;
      unit_ = 0;
      unit_digits_ = 0;
      return;
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      string_.push_back(' ');
      return;
    case '"':
    case '\\':
    case '/':
      string_.push_back(c);
      return;
    default:
      Problem(line_, "ungültige Escape-Folge");
      string_.push_back(c);
  }
}

void JsonLines::Settle(bool is_key, std::string& out) {
  units_.Finish(string_);
  if (!is_key) AddField(string_, out);
  string_.clear();
  held_ = state_ != State::kOutside;  // a long string goes on
}

void JsonLines::Open(char bracket) {
  if (depth_ < kKnownDepth) brackets_.push_back(bracket);
  ++depth_;
  if (bracket == '[' && (records_at_ == 0 || depth_ + 1 < records_at_)) {
    records_at_ = depth_ + 1;
  }
}

void JsonLines::Close(std::string& out) {
  if (depth_ == 0) {
    Problem(line_, "schließende Klammer ohne öffnende");
    return;
  }
  const bool object = depth_ > kKnownDepth || brackets_.back() == '{';
  if (depth_ <= kKnownDepth) brackets_.pop_back();
  if ((object && depth_ == records_at_) || depth_ == 1) EndRecord(out);
  --depth_;
}

void JsonLines::Finish(std::string& out) {
  if (state_ != State::kOutside) {
    Problem(string_line_, "die Zeichenkette endet nicht");
    state_ = State::kOutside;
  } else if (depth_ > 0) {
    Problem(line_, "JSON endet vor seinen schließenden Klammern");
  }
  if (held_) Settle(false, out);
  EndRecord(out);
}

}  // namespace

std::unique_ptr<RecordLines> MakeJsonLines(std::string name) {
  return std::make_unique<JsonLines>(std::move(name));
}

}  // namespace core::internal
