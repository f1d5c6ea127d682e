#include "core/internal/collect/domain_exclusion.h"

#include <algorithm>

#include "core/internal/collect/address_finder.h"
#include "core/internal/collect/known_domains.h"

namespace core::internal {

DomainExclusion::DomainExclusion(std::string_view exceptions,
                                 const CollectOptions& options,
                                 const StringListImpl& result)
    : key_(std::string(options.addresses ? "a" : "f") +
           (options.without_free_mail ? "m" : "-") + std::string(exceptions)),
      held_passed_(result.Count() == 0 || result.passed() == key_) {
  if (!options.addresses) {
    substrings_.emplace(exceptions);
  } else {
    constexpr std::string_view kBetween = " \t,;\r\n";
    for (std::size_t at = 0; at < exceptions.size();) {
      const std::size_t start = exceptions.find_first_not_of(kBetween, at);
      if (start == std::string_view::npos) break;
      const std::size_t end = exceptions.find_first_of(kBetween, start);
      std::string_view named = exceptions.substr(start, end - start);
      // "@gmx.de" and "*.gmx.de" mean gmx.de too.
      named.remove_prefix(
          std::min(named.find_first_not_of("@*."), named.size()));
      if (!named.empty()) domains_.insert(FoldDomainText(named));
      at = end == std::string_view::npos ? exceptions.size() : end;
    }
  }
  if (options.without_free_mail) {
    for (const std::string_view domain : FreeMailDomains()) {
      domains_.emplace(domain);
    }
  }
}

bool DomainExclusion::WithinNamed(std::string_view domain) const {
  if (domains_.empty()) return false;
  for (;;) {
    if (domains_.contains(domain)) return true;
    const std::size_t dot = domain.find('.');
    if (dot == std::string_view::npos) return false;
    domain.remove_prefix(dot + 1);
  }
}

bool DomainExclusion::Excludes(std::string_view domain) const {
  if (domain.empty()) return false;
  return (substrings_ && substrings_->Contains(domain)) || WithinNamed(domain);
}

}  // namespace core::internal
