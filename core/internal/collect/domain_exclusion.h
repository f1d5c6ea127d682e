#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_EXCLUSION_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_EXCLUSION_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/collect_options.h"
#include "core/internal/collect/substring_index.h"

namespace core::internal {

// Which domains a run leaves out: those the exceptions text holds as a
// substring, or in address mode those it names and their subdomains; and,
// when asked, the free-mail domains and their subdomains. Built once a run;
// any number of threads may ask at once.
class DomainExclusion {
 public:
  // Throws std::bad_alloc.
  DomainExclusion(std::string_view exceptions, const CollectOptions& options);

  // Whether `domain`, folded, is left out; the empty domain never is.
  bool Excludes(std::string_view domain) const;

 private:
  // Whether `domain` is one of `domains_` or a subdomain of one.
  bool WithinNamed(std::string_view domain) const;

  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };

  std::optional<SubstringIndex> substrings_;
  std::unordered_set<std::string, TextHash, std::equal_to<>> domains_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_EXCLUSION_H_
