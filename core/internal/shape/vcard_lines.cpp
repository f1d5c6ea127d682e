#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/internal/shape/record_readers.h"
#include "core/internal/shape/text_decoding.h"

namespace core::internal {
namespace {

// A property longer than this is not unfolded further.
constexpr std::size_t kMaxProperty = std::size_t{16} << 20;

// Properties whose values are pictures, sounds or keys: no text.
bool HoldsNoText(std::string_view name) {
  // Told apart by their first letters first: this runs for every line.
  const char first = static_cast<char>(name.empty() ? 0 : name[0] | 0x20);
  if (first != 'p' && first != 'l' && first != 's' && first != 'k') {
    return false;
  }
  static constexpr std::string_view kBinary[] = {"PHOTO", "LOGO", "SOUND",
                                                 "KEY"};
  for (const std::string_view binary : kBinary) {
    if (EqualsIgnoringCase(name, binary)) return true;
  }
  return false;
}

// The parts of a property line: "item1.EMAIL;TYPE=work:a@b.de".
struct Property {
  std::string_view name;    // without its group
  std::string_view params;  // behind the name, up to the colon
  std::string_view value;
};

// The name of a property line, without its group.
std::string_view NameOf(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != ';' && line[end] != ':') ++end;
  std::string_view name = line.substr(0, end);
  name.remove_prefix(name.rfind('.') + 1);
  return name;
}

Property Split(std::string_view line) {
  Property property;
  std::size_t colon = line.find(':');
  // A quoted parameter value may hold a colon.
  if (line.substr(0, colon).find('"') != std::string_view::npos) {
    bool quoted = false;
    colon = 0;
    while (colon < line.size() && (quoted || line[colon] != ':')) {
      if (line[colon] == '"') quoted = !quoted;
      ++colon;
    }
  }
  colon = std::min(colon, line.size());
  const std::string_view head = line.substr(0, colon);
  property.value = colon < line.size() ? line.substr(colon + 1) : "";
  const std::size_t semicolon = head.find(';');
  property.name = head.substr(0, semicolon);
  property.name.remove_prefix(property.name.rfind('.') + 1);
  if (semicolon != std::string_view::npos) {
    property.params = head.substr(semicolon + 1);
  }
  return property;
}

// The value of parameter `key` ("ENCODING=b"), or, in vCard 2.1's
// short form, whether the bare `key` stands there.
struct Params {
  bool quoted_printable = false;
  bool base64 = false;
  std::string_view charset;
};

Params ParamsOf(std::string_view params) {
  Params found;
  while (!params.empty()) {
    const std::size_t end = params.find(';');
    std::string_view param = params.substr(0, end);
    params = end == std::string_view::npos ? "" : params.substr(end + 1);
    // Only CHARSET, ENCODING and the bare QUOTED-PRINTABLE, BASE64 and B
    // matter; most parameters are TYPE.
    const char first = static_cast<char>(param.empty() ? 0 : param[0] | 0x20);
    if (first != 'c' && first != 'e' && first != 'q' && first != 'b') continue;
    const std::size_t equals = param.find('=');
    const std::string_view key = param.substr(0, equals);
    std::string_view value =
        equals == std::string_view::npos ? key : param.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (EqualsIgnoringCase(key, "CHARSET")) {
      found.charset = value;
    } else if (EqualsIgnoringCase(key, "ENCODING") ||
               equals == std::string_view::npos) {
      found.quoted_printable = found.quoted_printable ||
                               EqualsIgnoringCase(value, "QUOTED-PRINTABLE");
      found.base64 = found.base64 || EqualsIgnoringCase(value, "BASE64") ||
                     EqualsIgnoringCase(value, "B");
    }
  }
  return found;
}

// A value with vCard's escapes undone: "\n" is a line break, "\," a comma.
std::string Unescaped(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t escape = std::min(value.find('\\', at), value.size());
    text.append(value, at, escape - at);  // runs without escapes at once
    if (escape + 1 >= value.size()) {
      text.append(value.substr(escape));
      break;
    }
    const char next = value[escape + 1];
    text.push_back(next == 'n' || next == 'N' ? ' ' : next);
    at = escape + 2;
  }
  return text;
}

class VcardLines final : public RecordLines {
 public:
  explicit VcardLines(std::string name) : RecordLines(std::move(name)) {}

 private:
  void OnLine(std::string_view line, std::string& out) override;
  void OnEnd(std::string& out) override;

  // Ends the property taken so far: its value as a field, or the card.
  void TakeProperty(std::string& out);

  std::string property_;
  std::uint64_t property_line_ = 0;
  bool skipping_ = false;    // the property holds no text
  bool soft_break_ = false;  // quoted-printable, ended by "="
  bool in_card_ = false;
  std::uint64_t card_line_ = 0;
};

void VcardLines::OnLine(std::string_view line, std::string& out) {
  const bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
  if (soft_break_ || folded) {
    if (skipping_) return;
    if (property_.size() + line.size() > kMaxProperty) {
      Problem(line_number(), "zu lange Eigenschaft, gekürzt");
      return;
    }
    if (soft_break_) {
      property_.pop_back();  // the "=" of the soft line break
      property_.append(line);
    } else {
      property_.append(line.substr(1));
    }
    soft_break_ = soft_break_ && !property_.empty() && property_.back() == '=';
    return;
  }
  TakeProperty(out);
  skipping_ = HoldsNoText(NameOf(line));
  property_line_ = line_number();
  if (!skipping_) property_.assign(line);
  soft_break_ = !skipping_ && !line.empty() && line.back() == '=' &&
                ParamsOf(Split(line).params).quoted_printable;
}

void VcardLines::TakeProperty(std::string& out) {
  if (property_.empty() || skipping_) {
    property_.clear();
    return;
  }
  const Property property = Split(property_);
  // Only these three are told by their first letter.
  const char first =
      static_cast<char>(property.name.empty() ? 0 : property.name[0] | 0x20);
  const bool may_be_frame = first == 'b' || first == 'e' || first == 'v';
  if (may_be_frame && EqualsIgnoringCase(property.name, "BEGIN")) {
    if (in_card_) Problem(card_line_, "die Karte endet nicht mit END:VCARD");
    EndRecord(out);
    in_card_ = true;
    card_line_ = property_line_;
  } else if (may_be_frame && EqualsIgnoringCase(property.name, "END")) {
    EndRecord(out);
    in_card_ = false;
  } else if (!may_be_frame || !EqualsIgnoringCase(property.name, "VERSION")) {
    const Params params = ParamsOf(property.params);
    if (!params.base64 && !params.quoted_printable && params.charset.empty() &&
        property.value.find('\\') == std::string_view::npos) {
      AddField(property.value, out);  // most values: as they stand
      property_.clear();
      return;
    }
    std::string bytes;
    if (params.base64) {
      const std::optional<std::string> decoded = DecodeBase64(property.value);
      if (!decoded) Problem(property_line_, "ungültiges Base64");
      bytes = decoded.value_or(std::string(property.value));
    } else if (params.quoted_printable) {
      bytes = DecodeQuotedPrintable(property.value);
    } else {
      bytes = Unescaped(property.value);
    }
    std::string text;
    AppendInCharset(bytes, params.charset, text);
    AddField(text, out);
  }
  property_.clear();
}

void VcardLines::OnEnd(std::string& out) {
  TakeProperty(out);
  if (in_card_) Problem(card_line_, "die Karte endet nicht mit END:VCARD");
}

}  // namespace

std::unique_ptr<RecordLines> MakeVcardLines(std::string name) {
  return std::make_unique<VcardLines>(std::move(name));
}

}  // namespace core::internal
