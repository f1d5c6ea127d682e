#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_KNOWN_DOMAINS_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_KNOWN_DOMAINS_H_

#include <span>
#include <string_view>

// The domain lists compiled into the program at build time, each sorted
// byte by byte, in lower case and UTF-8: nothing to ship beside it, nothing
// to fetch.
namespace core::internal {

// The rules of the Public Suffix List as it writes them, in its order:
// "de", "co.uk", "*.ck", "!www.ck", "github.io", each in lower case and NFC.
std::span<const std::string_view> PublicSuffixRules();

// The top-level domains of the Public Suffix List, in both the Unicode and
// the ASCII ("xn--") form of the internationalised ones.
std::span<const std::string_view> TopLevelDomains();

// The date of the Public Suffix List they come from: "2023-02-09".
std::string_view PublicSuffixListDate();

// The domains of free-mail and internet-provider mailboxes
// (core/data/free_mail_domains.txt).
std::span<const std::string_view> FreeMailDomains();

// Whether `label`, in lower case, is one of TopLevelDomains(); a hash
// lookup, since address mode asks once an address.
bool IsTopLevelDomain(std::string_view label);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_KNOWN_DOMAINS_H_
