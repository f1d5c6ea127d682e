#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_PUNYCODE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_PUNYCODE_H_

#include <optional>
#include <string>
#include <string_view>

// Punycode (RFC 3492), the ASCII form of an internationalised label after
// its "xn--".
namespace core::internal {

// The code points `ascii` encodes; nullopt when it is no valid Punycode.
std::optional<std::u32string> DecodePunycode(std::string_view ascii);

// `label` as Punycode, in lower case.
std::string EncodePunycode(std::u32string_view label);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_PUNYCODE_H_
