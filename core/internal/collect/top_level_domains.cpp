#include <string_view>
#include <unordered_set>

#include "core/internal/collect/known_domains.h"

namespace core::internal {

bool IsTopLevelDomain(std::string_view label) {
  static const std::unordered_set<std::string_view> kAll(
      TopLevelDomains().begin(), TopLevelDomains().end());
  return kAll.contains(label);
}

}  // namespace core::internal
