#ifndef DOMAINSAMMLER_CORE_TEXT_NOTES_H_
#define DOMAINSAMMLER_CORE_TEXT_NOTES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core {

// Files of records, not of lines, that address mode reads a record to a
// line: contact cards, directory exports, mail, JSON.
enum class RecordFormat { kNone, kVcard, kLdif, kMail, kJson };

// What reading a file found out beside its lines, for a word to the user.
struct TextNotes {
  // UTF-16, with or without a byte-order mark: address mode reads its
  // text, the rule of lines its bytes.
  bool utf16 = false;
  bool gzip = false;
  RecordFormat records = RecordFormat::kNone;
  // The rule of lines: the line, from 1, in which a NUL byte ended the
  // text; what follows it was not read.
  std::optional<std::uint64_t> nul_line;
  // The text read holds bytes but no "@": no address at all. Told by the
  // stream.
  bool without_at = false;
  // Its first bytes hold a NUL byte, as a program's, a picture's or an
  // archive's do.
  bool binary = false;
  // Damage after which the rest was read as far as it could be: messages
  // naming the file and the line.
  std::vector<std::string> problems;
};

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_TEXT_NOTES_H_
