#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_GROUPING_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_GROUPING_H_

#include <optional>
#include <string_view>

#include "core/collect_options.h"
#include "core/internal/collect/domain_exclusion.h"
#include "core/internal/collect/domain_sieve.h"

namespace core::internal {

// What a found domain joins the list as when a run groups subdomains
// (CollectOptions::group): its registrable domain (RegistrableDomain()),
// so that a company's host names make one entry and one count. A text of
// the default mode that is no domain, and a public suffix, join as they
// are. The exclusion judges the domain as found, never the one it joins
// as: in address mode an exception "intern.firma.de" leaves out that
// department, not the company; in the default mode, whose exceptions text
// leaves out what it holds, such a text would otherwise leave out every
// subdomain of "firma.de". Any number of threads may ask at once.
class DomainGrouping {
 public:
  // `exclusion` must outlive the grouping.
  DomainGrouping(const DomainExclusion& exclusion,
                 const CollectOptions& options)
      : exclusion_(exclusion),
        groups_(options.group),
        addresses_(options.addresses) {}

  // This where the run groups, else null.
  const DomainGrouping* IfGrouping() const { return groups_ ? this : nullptr; }

  // The exclusion the run's sieves apply. Where the run groups in address
  // mode it is the run's: a registrable domain passes wherever its
  // subdomain did, and a domain that joins as itself is judged in the
  // sieve, which remembers. The default mode judges every text here.
  const DomainExclusion& SieveExclusion() const {
    return groups_ && !addresses_ ? nothing_ : exclusion_;
  }

  // What `domain`, found and folded, joins the list as: a suffix of it;
  // nullopt when the run leaves it out.
  std::optional<std::string_view> JoinsAs(std::string_view domain) const;

  // The same for a candidate, whose hash follows its domain; false when
  // the run leaves it out.
  bool Group(Candidate& candidate) const;

 private:
  // The registrable domain of `domain`, or `domain` itself.
  std::string_view Grouped(std::string_view domain) const;
  // The same for a text of the default mode.
  static std::string_view GroupedText(std::string_view text);

  const DomainExclusion& exclusion_;
  const DomainExclusion nothing_{DomainExclusion::Nothing{}};
  const bool groups_;
  const bool addresses_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_GROUPING_H_
