#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/internal/shape/record_readers.h"
#include "core/internal/shape/text_decoding.h"

namespace core::internal {
namespace {

// A value longer than this is not unfolded further.
constexpr std::size_t kMaxValue = std::size_t{16} << 20;

class LdifLines final : public RecordLines {
 public:
  explicit LdifLines(std::string name) : RecordLines(std::move(name)) {}

 private:
  void OnLine(std::string_view line, std::string& out) override;
  void OnEnd(std::string& out) override { TakeAttribute(out); }

  // Ends the attribute taken so far: its value as a field.
  void TakeAttribute(std::string& out);

  std::string attribute_;
  std::uint64_t attribute_line_ = 0;
};

void LdifLines::OnLine(std::string_view line, std::string& out) {
  if (!line.empty() && line[0] == ' ') {
    if (attribute_.size() + line.size() > kMaxValue) {
      Problem(line_number(), "zu langer Wert, gekürzt");
      return;
    }
    attribute_.append(line.substr(1));
    return;
  }
  TakeAttribute(out);
  if (line.empty()) {
    EndRecord(out);
    return;
  }
  attribute_.assign(line);
  attribute_line_ = line_number();
}

void LdifLines::TakeAttribute(std::string& out) {
  const std::string_view attribute = attribute_;
  const std::size_t colon = attribute.find(':');
  if (attribute.empty() || attribute[0] == '#' ||
      colon == std::string_view::npos) {
    attribute_.clear();
    return;
  }
  // The entry's name repeats what its attributes say; "version" is none.
  std::string_view name = attribute.substr(0, colon);
  name = name.substr(0, name.find(';'));  // options such as ";lang-de"
  std::string_view value = attribute.substr(colon + 1);
  const bool base64 = !value.empty() && value[0] == ':';
  const bool url = !value.empty() && value[0] == '<';
  if (base64 || url) value.remove_prefix(1);
  if (!url && !EqualsIgnoringCase(name, "dn") &&
      !EqualsIgnoringCase(name, "version")) {
    if (!base64) {
      AddField(value, out);
    } else if (const std::optional<std::string> decoded = DecodeBase64(value)) {
      AddField(*decoded, out);
    } else {
      Problem(attribute_line_, "ungültiges Base64");
      AddField(value, out);
    }
  }
  attribute_.clear();
}

}  // namespace

std::unique_ptr<RecordLines> MakeLdifLines(std::string name) {
  return std::make_unique<LdifLines>(std::move(name));
}

}  // namespace core::internal
