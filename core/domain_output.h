#ifndef DOMAINSAMMLER_CORE_DOMAIN_OUTPUT_H_
#define DOMAINSAMMLER_CORE_DOMAIN_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_files.h"
#include "core/string_list.h"

namespace core {

namespace internal {
class StringListImpl;
}  // namespace internal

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
// made one at a time, so that writing them takes no copy of the list.
class DomainLines : public LineSource {
 public:
  // `domains` must outlive the lines and stay as it is. Throws
  // Failure::OutOfMemory().
  DomainLines(const StringList& domains, DomainFormat format,
              DomainOrder order);

  std::size_t Count() const override;
  std::string_view Line(std::size_t index, std::string& scratch) const override;

 private:
  // The list itself, reached as core reaches it: a line is asked for twice
  // (its size, then its bytes), and a long list has millions.
  const internal::StringListImpl& domains_;
  const DomainFormat format_;
  // The list's indexes in the order written; empty for the list's own.
  std::vector<std::uint32_t> order_;
};

// `domains` with each domain beyond ASCII in its ASCII form
// ("xn--mller-kva.de" for müller.de), for systems that take only ASCII;
// text that is no domain stays as it is. Sorted, with the counts of a
// kTimesMet list. Throws Failure::OutOfMemory().
StringList AsciiForms(const StringList& domains);

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_DOMAIN_OUTPUT_H_
