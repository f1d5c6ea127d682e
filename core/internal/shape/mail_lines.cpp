#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/internal/shape/record_readers.h"
#include "core/internal/shape/text_decoding.h"

namespace core::internal {
namespace {

// A header longer than this is not unfolded further.
constexpr std::size_t kMaxHeader = std::size_t{16} << 20;

// The headers that name correspondents (RFC 5322 3.6.2, 3.6.3, 3.6.6).
// Message-ID, References, Received, Return-Path and DKIM-Signature name
// hosts and ids that look like addresses but are none.
bool NamesCorrespondents(std::string_view name) {
  if (name.size() > 7 && EqualsIgnoringCase(name.substr(0, 7), "Resent-")) {
    name.remove_prefix(7);
  }
  static constexpr std::string_view kHeaders[] = {"From", "To",       "Cc",
                                                  "Bcc",  "Reply-To", "Sender"};
  for (const std::string_view header : kHeaders) {
    if (EqualsIgnoringCase(name, header)) return true;
  }
  return false;
}

class MailLines final : public RecordLines {
 public:
  explicit MailLines(std::string name) : RecordLines(std::move(name)) {}

 private:
  void OnLine(std::string_view line, std::string& out) override;
  void OnEnd(std::string& out) override { TakeHeader(out); }

  // Ends the header taken so far: its value as a field, when it names
  // correspondents.
  void TakeHeader(std::string& out);

  bool mbox_ = false;
  bool in_body_ = false;
  bool last_empty_ = true;  // the line before was empty, or none came
  bool wanted_ = false;     // the header taken names correspondents
  std::string header_;
  std::uint64_t header_line_ = 0;
};

void MailLines::OnLine(std::string_view line, std::string& out) {
  const bool empty = line.empty();
  // mbox: "From " after an empty line starts the next message; a file of
  // one message has no such lines.
  const bool next_message = last_empty_ && line.substr(0, 5) == "From " &&
                            (mbox_ || line_number() == 1);
  mbox_ = mbox_ || next_message;
  last_empty_ = empty;
  if (next_message) {
    TakeHeader(out);
    EndRecord(out);
    in_body_ = false;
    return;
  }
  if (in_body_) return;  // bodies are not read
  if (!empty && (line[0] == ' ' || line[0] == '\t')) {
    if (wanted_ && header_.size() + line.size() <= kMaxHeader) {
      header_.append(line);
    }
    return;
  }
  TakeHeader(out);
  if (empty) {
    in_body_ = true;
    EndRecord(out);
    return;
  }
  const std::size_t colon = line.find(':');
  wanted_ = colon != std::string_view::npos &&
            NamesCorrespondents(line.substr(0, colon));
  if (wanted_) {
    header_.assign(line.substr(colon + 1));
    header_line_ = line_number();
  }
}

void MailLines::TakeHeader(std::string& out) {
  if (!wanted_) return;
  if (header_.find("=?") == std::string::npos) {
    AddField(header_, out);
  } else {
    bool bad = false;
    AddField(DecodeEncodedWords(header_, &bad), out);
    if (bad) Problem(header_line_, "ungültiges MIME-Wort (RFC 2047)");
  }
  header_.clear();
  wanted_ = false;
}

}  // namespace

std::unique_ptr<RecordLines> MakeMailLines(std::string name) {
  return std::make_unique<MailLines>(std::move(name));
}

}  // namespace core::internal
