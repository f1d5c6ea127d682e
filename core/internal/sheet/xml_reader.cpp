#include "core/internal/sheet/xml_reader.h"

#include <algorithm>
#include <cstring>

#include "core/internal/base/utf8.h"
#include "core/internal/sheet/cell_text.h"

namespace core::internal {
namespace {

constexpr std::size_t kFirstBuffer = std::size_t{256} << 10;
// A tag longer than this is no spreadsheet's.
constexpr std::size_t kLongestTag = std::size_t{16} << 20;
// The longest reference, "&#x0010FFFF;", fits in this.
constexpr std::size_t kLongestReference = 16;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether `text` holds a byte that decoding changes: a reference or a CR.
bool NeedsDecoding(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return c == '&' || c == '\r'; });
}

// Cuts at the last colon: "x:row" gives "row", and a name without a colon stays whole.
std::string_view LocalName(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The character `reference` ("amp", "#228", "#xE4") stands for; 0 for
// none.
char32_t Referenced(std::string_view reference) {
  if (reference == "lt") return '<';
  if (reference == "gt") return '>';
  if (reference == "amp") return '&';
  if (reference == "quot") return '"';
  if (reference == "apos") return '\'';
  // The 0 given here and below makes Decode() report damage.
  if (reference.size() < 2 || reference[0] != '#') return 0;
  const bool hex = reference[1] == 'x';
  std::string_view digits = reference.substr(hex ? 2 : 1);
  // Eight digits at most keep value within 32 bits, as 99999999 and 0xFFFFFFFF both fit, so the
  // range check below sees the true number.
  if (digits.empty() || digits.size() > 8) return 0;
  char32_t value = 0;
  for (const char c : digits) {
    const int digit = hex ? HexDigit(c) : c >= '0' && c <= '9' ? c - '0' : -1;
    if (digit < 0) return 0;
    // For "#xE4" this gives 14, then 14 * 16 + 4 = 228, the same as for "#228".
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
  }
  // Surrogates and numbers beyond Unicode's last are no characters. "#0" gives 0 as well and so
  // counts as none.
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return value;
}

}  // namespace

// The entry is held by reference and must outlive the reader. The buffer has its full size from
// the start; end_ tells how much of it is filled.
XmlReader::XmlReader(EntryReader& entry)
    : entry_(entry), buffer_(kFirstBuffer, '\0') {}

bool XmlReader::Refill() {
  if (at_end_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  // Still full after the move, so one unfinished piece takes up the whole buffer. It doubles from
  // 256 KiB up to 16 MiB, then the entry counts as damaged.
  if (end_ == buffer_.size()) {
    if (buffer_.size() >= kLongestTag) Damaged();
    buffer_.resize(buffer_.size() * 2);
  }
  const std::size_t got =
      entry_.Read(buffer_.data() + end_, buffer_.size() - end_);
  if (got == 0) at_end_ = true;
  end_ += got;
  return got > 0;
}

XmlReader::Token XmlReader::Next() {
  // The second half of an empty element. Nothing was read since its kStart, so name_ still holds
  // its name.
  if (empty_element_) {
    empty_element_ = false;
    --depth_;
    return Token::kEnd;
  }
  for (;;) {
    if (pos_ == end_ && !Refill()) {
      // The input may end only after a root element that was closed, and not inside a CDATA
      // section.
      if (depth_ > 0 || !root_seen_ || in_cdata_) Damaged();
      return Token::kDone;
    }
    const Token token =
        in_cdata_ || buffer_[pos_] != '<' ? ReadText() : ReadMarkup();
    if (token == Token::kDone) continue;  // nothing to hand on yet
    // Text outside the root element, such as the line break behind the XML declaration, is
    // dropped.
    if (token == Token::kText && (depth_ == 0 || text_.empty())) continue;
    return token;
  }
}

XmlReader::Token XmlReader::ReadText() {
  if (in_cdata_) {
    const std::string_view rest(buffer_.data() + pos_, end_ - pos_);
    const std::size_t close = rest.find("]]>");
    std::size_t taken = close;
    if (close == std::string_view::npos) {
      // The last two bytes may begin a "]]>" that the next read completes, so they stay: of "ab]]"
      // only "ab" is handed on. With two bytes or fewer the text is empty, and Next() comes back
      // after the refill.
      taken = rest.size() > 2 ? rest.size() - 2 : 0;
      if (taken == 0 && !Refill()) Damaged();
    }
    text_ = rest.substr(0, taken);
    pos_ += taken;
    if (close != std::string_view::npos) {
      pos_ += 3;
      in_cdata_ = false;
    }
    return Token::kText;
  }
  const char* start = buffer_.data() + pos_;
  const auto* lt =
      static_cast<const char*>(std::memchr(start, '<', end_ - pos_));
  std::size_t stop =
      lt != nullptr ? static_cast<std::size_t>(lt - buffer_.data()) : end_;
  if (lt == nullptr && !at_end_) {
    // A reference or a CR LF that the next bytes complete waits for them.
    const std::size_t from =
        std::max(pos_, stop - std::min(stop, kLongestReference));
    const std::string_view tail(buffer_.data() + from, stop - from);
    const std::size_t amp = tail.rfind('&');
    // With "a&am" in the buffer, stop moves back to 1: "a" is handed on now, and "&am" waits for
    // its "p;".
    if (amp != std::string_view::npos &&
        tail.find(';', amp) == std::string_view::npos) {
      stop = from + amp;
    }
    if (stop > pos_ && buffer_[stop - 1] == '\r') --stop;
    if (stop == pos_) {
      // Refill() may move the bytes away from under start, so this round ends here. If the entry
      // has no more, at_end_ is now set and the next round takes the rest as it is.
      Refill();
      return Token::kDone;
    }
  }
  const std::string_view raw(start, stop - pos_);
  pos_ = stop;
  if (!NeedsDecoding(raw)) {
    text_ = raw;
  } else {
    decoded_.clear();
    Decode(raw, decoded_);
    text_ = decoded_;
  }
  return Token::kText;
}

XmlReader::Token XmlReader::ReadMarkup() {
  if (end_ - pos_ < 2) Refill();
  // A lone '<' at the entry's end goes to ReadTag() as '\0', where TagEnd() finds no more bytes
  // and reports damage.
  const char second = end_ - pos_ < 2 ? '\0' : buffer_[pos_ + 1];
  if (second != '?' && second != '!') return ReadTag();
  // Nine bytes are the length of "<![CDATA[", the longest opening told apart below.
  while (end_ - pos_ < 9 && Refill()) {
  }
  const std::string_view ahead(buffer_.data() + pos_, end_ - pos_);
  if (ahead.starts_with("<?")) {
    SkipPast("?>");
    return Token::kDone;
  }
  if (ahead.starts_with("<!--")) {
    SkipPast("-->");
    return Token::kDone;
  }
  if (ahead.starts_with("<![CDATA[")) {
    if (depth_ == 0) Damaged();
    pos_ += 9;
    in_cdata_ = true;
    return Token::kDone;
  }
  Damaged();  // a document type: not read
}

XmlReader::Token XmlReader::ReadTag() {
  // An end tag holds no quotes: its end is the first '>'.
  const char* gt = nullptr;
  if (buffer_[pos_ + 1] == '/') {
    gt = static_cast<const char*>(
        std::memchr(buffer_.data() + pos_, '>', end_ - pos_));
  }
  const std::size_t end =
      gt != nullptr ? static_cast<std::size_t>(gt - buffer_.data()) : TagEnd();
  // The view is made only after TagEnd(), which may have moved or enlarged the buffer.
  std::string_view tag(buffer_.data() + pos_ + 1, end - pos_ - 1);
  pos_ = end + 1;
  if (tag.starts_with('/')) {
    tag.remove_prefix(1);
    while (!tag.empty() && IsSpace(tag.back())) tag.remove_suffix(1);
    name_ = LocalName(tag);
    if (--depth_ < 0) Damaged();
    return Token::kEnd;
  }
  // The slash is cut off before the name and attributes are taken; the flag makes the next call of
  // Next() give the kEnd.
  empty_element_ = tag.ends_with('/');
  if (empty_element_) tag.remove_suffix(1);
  const auto name_end =
      std::find_if(tag.begin(), tag.end(), IsSpace) - tag.begin();
  name_ = LocalName(tag.substr(0, name_end));
  attributes_ = tag.substr(name_end);
  // A second element beside the root is refused.
  if (name_.empty() || (depth_ == 0 && root_seen_)) Damaged();
  root_seen_ = true;
  ++depth_;
  return Token::kStart;
}

void XmlReader::SkipPast(std::string_view end) {
  for (;;) {
    const std::string_view rest(buffer_.data() + pos_, end_ - pos_);
    const std::size_t found = rest.find(end);
    if (found != std::string_view::npos) {
      pos_ += found + end.size();
      return;
    }
    // Keeps the last bytes, one fewer than `end` has, so that an `end` split between two reads is
    // still found.
    pos_ = std::max(pos_, end_ - std::min(end_, end.size() - 1));
    if (!Refill()) Damaged();
  }
}

std::size_t XmlReader::TagEnd() {
  std::size_t at = pos_ + 1;
  char quote = 0;
  for (;;) {
    if (at == end_) {
      const std::size_t from = at - pos_;
      if (!Refill()) Damaged();
      at = pos_ + from;  // Refill() moves the bytes
      continue;
    }
    const char c = buffer_[at++];
    if (quote != 0) {
      // Inside quotes only the same quote counts, so the '>' in a="x>y" does not end the tag.
      if (c == quote) quote = 0;
    } else if (c == '>') {
      return at - 1;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '<') {
      Damaged();
    }
  }
}

std::optional<std::string_view> XmlReader::Attribute(
    std::string_view local_name) {
  std::string_view rest = attributes_;
  for (;;) {
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view name = rest.substr(0, equals);
    while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
    rest.remove_prefix(equals + 1);
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) Damaged();
    // The search for the closing quote skips whatever the value holds, so an '=' in it is not
    // taken for the next attribute's.
    const std::size_t close = rest.find(rest[0], 1);
    if (close == std::string_view::npos) Damaged();
    const std::string_view value = rest.substr(1, close - 1);
    rest.remove_prefix(close + 1);
    if (LocalName(name) != local_name) continue;
    if (!NeedsDecoding(value)) return value;
    attribute_.clear();
    // A decoded value lives in attribute_ and lasts until the next one that needs decoding
    // replaces it.
    Decode(value, attribute_);
    return std::string_view(attribute_);
  }
}

void XmlReader::Decode(std::string_view raw, std::string& out) const {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r') {
      // The CR of a CR LF is dropped and its LF copied in the next round; a lone CR becomes LF.
      if (i + 1 == raw.size() || raw[i + 1] != '\n') out += '\n';
    } else if (c != '&') {
      out += c;
    } else {
      const std::size_t semicolon = raw.find(';', i);
      if (semicolon == std::string_view::npos) Damaged();
      const char32_t referenced =
          Referenced(raw.substr(i + 1, semicolon - i - 1));
      if (referenced == 0) Damaged();
      AppendUtf8(referenced, out);
      // The loop's own step then goes past the semicolon.
      i = semicolon;
    }
  }
}

}  // namespace core::internal
