#include <string_view>

#include "core/internal/collect/known_domains.h"
#include "core/internal/collect/name_table.h"

namespace core::internal {

bool IsTopLevelDomain(std::string_view label) {
  using Table = NameTable<bool, 8192>;  // for some 1,500 names
  static const Table kTable = [] {
    Table table;
    for (const std::string_view domain : TopLevelDomains()) {
      table.Add(domain, true);
    }
    return table;
  }();
  return kTable.Find(label);
}

}  // namespace core::internal
