#ifndef DOMAINSAMMLER_CORE_DOMAIN_OUTPUT_H_
#define DOMAINSAMMLER_CORE_DOMAIN_OUTPUT_H_

#include "core/string_list.h"

namespace core {

// How a list of collected domains is written.
enum class DomainFormat {
  kDomains,  // each domain as it is
  kCounted,  // "COUNT<TAB>DOMAIN", so that `sort -rn` ranks them
  // For spreadsheets, as a German Excel opens them: a header ("Domain" or
  // "Domain;Anzahl"), semicolons, UTF-8 behind a byte-order mark, each
  // domain read as UTF-8 where it is valid, else as Windows-1252; a field
  // is quoted where it needs to be, and one that a spreadsheet would take
  // for a formula stands behind an apostrophe.
  kCsv,
  kCsvCounted,
};

// Which comes first.
enum class DomainOrder {
  kByDomain,  // the list's own order
  kByCount,   // the most often met first, then the list's order
};

// The lines that write `domains` (StringList::TimesMet() for the counts),
// each to be followed by a line end. Throws Failure::OutOfMemory().
StringList DomainLines(const StringList& domains, DomainFormat format,
                       DomainOrder order);

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_DOMAIN_OUTPUT_H_
