#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_REGISTRABLE_DOMAIN_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_REGISTRABLE_DOMAIN_H_

#include <optional>
#include <string_view>

namespace core::internal {

// The registrable domain of `domain`, a domain in its one form
// (DomainForm()): its public suffix plus one label, by the algorithm of
// publicsuffix.org over every rule of the Public Suffix List, its private
// section included, as browsers take it: "firma.co.uk" for
// "mail.firma.co.uk", "b.github.io" for "a.b.github.io". A top-level domain
// the list does not name is a public suffix by the list's implicit rule
// "*". The result is a suffix of `domain`; nullopt when `domain` is a
// public suffix itself ("co.uk", "github.io", "de").
std::optional<std::string_view> RegistrableDomain(std::string_view domain);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_REGISTRABLE_DOMAIN_H_
