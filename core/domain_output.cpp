/*
 * Makes the output lines of a collected list on demand. DomainLines leaves the list untouched:
 * sorting by count only arranges indexes, and Line() maps a line number past a CSV header and
 * through those indexes to an entry. A line is a view of the list's own bytes, a constant or the
 * caller's scratch string, so a later call with the same scratch may overwrite it. AsciiForms
 * instead builds a new list.
 */
#include "core/domain_output.h"

#include <algorithm>
#include <numeric>

#include "core/internal/base/out_of_memory.h"
#include "core/internal/base/prefetch.h"
#include "core/internal/collect/domain_form.h"
#include "core/internal/store/string_list_impl.h"
#include "core/text_encoding.h"

namespace core {
namespace {

bool IsCsv(DomainFormat format) {
  return format == DomainFormat::kCsv || format == DomainFormat::kCsvCounted;
}

bool IsCounted(DomainFormat format) {
  return format == DomainFormat::kCounted ||
         format == DomainFormat::kCsvCounted;
}

// Appends `domain` to `line` as one CSV field, in UTF-8.
void AppendCsvField(std::string_view domain, std::string& line) {
  const std::string text =
      IsUtf8(domain) ? std::string(domain) : Windows1252ToUtf8(domain);
  const bool formula =
      !text.empty() &&
      std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  // The emptiness test comes first because front() and back() need at least one character.
  // Semicolons, quotes and line ends would break the field apart.
  const bool plain =
      !formula && text.find_first_of(";\"\r\n") == std::string::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' '));
  if (plain) {
    line += text;
    return;
  }
  // The apostrophe goes inside the quotes: "=a.de" is written as "'=a.de" with the quotes around
  // it. Quotes within the text are doubled below.
  line += formula ? "\"'" : "\"";
  for (const char c : text)
    line += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
  line += '"';
}

}  // namespace

DomainLines::DomainLines(const StringList& domains, DomainFormat format,
                         DomainOrder order)
    : domains_(internal::StringListAccess::Impl(domains)), format_(format) {
  // An empty order_ stands for the list's own order, so that case costs no index memory.
  if (order != DomainOrder::kByCount) return;
  internal::ReportingOutOfMemory([&] {
    order_.resize(domains_.Count());
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    // Stability keeps the list's order among equal counts: counts 2, 5, 2 give the indexes 1, 0,
    // 2.
    std::stable_sort(order_.begin(), order_.end(),
                     [this](std::uint32_t a, std::uint32_t b) {
                       return domains_.TimesMet(a) > domains_.TimesMet(b);
                     });
  });
}

std::size_t DomainLines::Count() const {
  // The header counts as a line, so an empty list still gives one line in the CSV formats.
  return domains_.Count() + (IsCsv(format_) ? 1 : 0);
}

std::string_view DomainLines::Line(std::size_t index,
                                   std::string& scratch) const {
  if (IsCsv(format_)) {
    if (index == 0) {
      // The literal is split after the byte-order mark because "D" is a hex digit and would
      // otherwise be read as part of the last escape.
      return IsCounted(format_) ? "\xEF\xBB\xBF"
                                  "Domain;Anzahl"
                                : "\xEF\xBB\xBF"
                                  "Domain";
    }
    --index;
  }
  const auto entry_at = [this](std::size_t i) -> std::size_t {
    return order_.empty() ? i : order_[i];
  };
  // Entries of a sorted list lie scattered in memory, their counts with them.
  constexpr std::size_t kAhead = 8;
  // The bound keeps the look-ahead inside the list: with 10 domains, only indexes 0 and 1
  // prefetch, reaching 8 and 9.
  if (index + kAhead < domains_.Count()) {
    internal::Prefetch(domains_[entry_at(index + kAhead)].data());
  }
  const std::size_t entry = entry_at(index);
  const std::string_view domain = domains_[entry];
  switch (format_) {
    case DomainFormat::kDomains:
      return domain;
    case DomainFormat::kCounted:
      scratch = std::to_string(domains_.TimesMet(entry));
      scratch += '\t';
      scratch += domain;
      return scratch;
    case DomainFormat::kCsv:
    case DomainFormat::kCsvCounted:
      scratch.clear();
      AppendCsvField(domain, scratch);
      if (IsCounted(format_)) {
        scratch += ';';
        scratch += std::to_string(domains_.TimesMet(entry));
      }
      return scratch;
  }
  return domain;
}

StringList AsciiForms(const StringList& domains) {
  const internal::StringListImpl& impl =
      internal::StringListAccess::Impl(domains);
  // Sorted anew, because encoding moves entries: "müller.de" becomes "xn--mller-kva.de" and now
  // belongs under "x".
  StringList ascii(StringList::Order::kSorted, StringList::kMaxEntries,
                   impl.counted() ? StringList::Counting::kTimesMet
                                  : StringList::Counting::kNone);
  internal::ReportingOutOfMemory([&] {
    for (std::size_t i = 0; i < domains.Count(); ++i) {
      const std::optional<std::string> form =
          internal::DomainFormOfText(domains[i]);
      // Each entry brings its count along, since adding it without one would lose how often the
      // domain was met.
      ascii.Add(form ? internal::AsciiForm(*form) : std::string(domains[i]),
                domains.TimesMet(i));
    }
  });
  return ascii;
}

}  // namespace core
