#include "core/internal/collect/domain_grouping.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/internal/collect/domain_form.h"
#include "core/internal/collect/registrable_domain.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {
namespace {

// The label separators of a text that the one form turns into ".": the
// ideographic, fullwidth and halfwidth ideographic full stops, in UTF-8.
constexpr std::string_view kWideStops[] = {"\u3002", "\uFF0E", "\uFF61"};

// The length of the separator that ends at `text[end - 1]`; 0 when none.
std::size_t SeparatorBefore(std::string_view text, std::size_t end) {
  if (text[end - 1] == '.') return 1;
  for (const std::string_view stop : kWideStops) {
    if (text.substr(0, end).ends_with(stop)) return stop.size();
  }
  return 0;
}

// The suffix of `text` of `labels` labels; the whole text when it has no
// more.
std::string_view LastLabels(std::string_view text, std::size_t labels) {
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t separator = SeparatorBefore(text, end);
    if (separator > 0 && --labels == 0) return text.substr(end);
    end -= std::max<std::size_t>(separator, 1);
  }
  return text;
}

std::size_t LabelCount(std::string_view domain) {
  return static_cast<std::size_t>(
             std::count(domain.begin(), domain.end(), '.')) +
         1;
}

}  // namespace

std::optional<std::string_view> DomainGrouping::JoinsAs(
    std::string_view domain) const {
  const std::string_view grouped = Grouped(domain);
  // In address mode the sieve judges what a domain joins as, and with it
  // every name that covers both; here only the names in front of it.
  const bool excluded = addresses_ ? exclusion_.ExcludesAbove(domain, grouped)
                                   : exclusion_.Excludes(domain);
  if (excluded) return std::nullopt;
  return grouped;
}

bool DomainGrouping::Group(Candidate& candidate) const {
  const std::optional<std::string_view> joins = JoinsAs(candidate.domain);
  if (!joins) return false;
  if (joins->size() != candidate.domain.size()) {
    candidate = {*joins, StringListImpl::HashOf(*joins)};
  }
  return true;
}

std::string_view DomainGrouping::Grouped(std::string_view domain) const {
  if (!addresses_) return GroupedText(domain);
  // A domain of two labels is its own registrable domain or a public
  // suffix: it joins as itself either way, without a lookup.
  if (LabelCount(domain) < 3) return domain;
  return RegistrableDomain(domain).value_or(domain);
}

std::string_view DomainGrouping::GroupedText(std::string_view text) {
  // Two labels or fewer: as in address mode.
  if (LastLabels(text, 2).size() == text.size()) return text;
  const std::optional<std::string> form = DomainFormOfText(text);
  if (!form) return text;
  const std::optional<std::string_view> registrable = RegistrableDomain(*form);
  if (!registrable) return text;
  return LastLabels(text, LabelCount(*registrable));
}

}  // namespace core::internal
