#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_FORM_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_FORM_H_

#include <optional>
#include <string>
#include <string_view>

// One form for every spelling of a domain, so that a domain is one entry
// however a list writes it: decomposed or composed umlauts, capitals of
// any script, fullwidth letters, the ideographic full stop, or the ASCII
// ("xn--") form that mail servers store. It is what UTS #46 processing
// gives, non-transitional (as browsers do): each label mapped, composed to
// NFC, "xn--" labels decoded, then checked by IDNA2008's rules (no
// disallowed code point, no hyphen at either end, no leading combining
// mark, the joiners only where RFC 5892 lets them stand) and by the DNS
// limits of 63 bytes a label and 253 the domain, counted on the ASCII form.
// The form is the Unicode one, in UTF-8.
namespace core::internal {

inline constexpr std::size_t kMaxLabel = 63;           // bytes, ASCII form
inline constexpr std::size_t kMaxAddressDomain = 253;  // bytes, ASCII form

// The one form of `domain`, a dot-separated name of one label or more;
// nullopt when it is no valid domain name.
std::optional<std::string> DomainForm(std::u32string_view domain);

// The same for UTF-8 text; text that is no valid UTF-8 is read as
// Windows-1252.
std::optional<std::string> DomainFormOfText(std::string_view text);

// The ASCII form of a domain in its one form: each label beyond ASCII as
// "xn--" and its Punycode.
std::string AsciiForm(std::string_view domain);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_FORM_H_
