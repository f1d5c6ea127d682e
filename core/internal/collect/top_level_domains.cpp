#include <string_view>

#include "core/internal/collect/known_domains.h"
#include "core/internal/collect/name_table.h"

namespace core::internal {

bool IsTopLevelDomain(std::string_view label) {
  // Some 1,500 names; made on the heap, once, not on a thread's stack.
  static const auto* const kTable = [] {
    auto* table = new NameTable<bool, 8192>;
    for (const std::string_view domain : TopLevelDomains()) {
      table->Add(domain, true);
    }
    return table;
  }();
  return kTable->Find(label);
}

}  // namespace core::internal
