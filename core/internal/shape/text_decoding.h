#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHAPE_TEXT_DECODING_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHAPE_TEXT_DECODING_H_

#include <optional>
#include <string>
#include <string_view>

// The encodings that contact cards, directory exports and mail headers
// write their values in.
namespace core::internal {

// The bytes of Base64 `text` (RFC 4648), blanks and line breaks left out,
// padding optional; nullopt when it holds anything else.
std::optional<std::string> DecodeBase64(std::string_view text);

// The bytes of quoted-printable `text` (RFC 2045): "=XX" a byte, "=" at a
// line's end a soft break; an "=" that starts neither stays as it is. With
// `underscore_is_space`, as in an RFC 2047 "Q" word, "_" is a blank.
std::string DecodeQuotedPrintable(std::string_view text,
                                  bool underscore_is_space = false);

// Appends `bytes`, text in `charset`, to `out` in UTF-8. Latin-1, its
// successors and Windows-1252 are converted; UTF-8, ASCII and charsets
// this program does not know are kept as they are.
void AppendInCharset(std::string_view bytes, std::string_view charset,
                     std::string& out);

// `text` with its RFC 2047 encoded words ("=?UTF-8?Q?M=C3=BCller?=")
// decoded, the blanks between two of them left out. A word that cannot be
// decoded stays as it is and sets `*bad`.
std::string DecodeEncodedWords(std::string_view text, bool* bad);

// Whether `a` and `b` are equal but for ASCII case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHAPE_TEXT_DECODING_H_
