#include "core/internal/collect/registrable_domain.h"

#include <cstddef>
#include <cstdint>

#include "core/internal/collect/known_domains.h"
#include "core/internal/collect/name_table.h"

namespace core::internal {
namespace {

// What the rules say of a name: a rule names it, "*." names its
// subdomains, "!" makes it an exception, or a rule names a longer name
// that ends with it. A name that none of them holds ends a lookup: no rule
// names a longer one, so most domains take two lookups.
enum RuleKind : std::uint8_t {
  kRule = 1,
  kWildcardBelow = 2,
  kException = 4,
  kLongerNamed = 8,
};

// For some 10,000 rules and the names they end with.
using Rules = NameTable<std::uint8_t, 32768>;

// Made on the heap, once: a table this large must not pass through a
// thread's stack.
const Rules& TheRules() {
  static const Rules* const kRules = [] {
    auto* rules = new Rules;
    for (std::string_view rule : PublicSuffixRules()) {
      RuleKind kind = kRule;
      if (rule.starts_with("*.")) {
        kind = kWildcardBelow;
        rule.remove_prefix(2);
      } else if (rule.starts_with('!')) {
        kind = kException;
        rule.remove_prefix(1);
      }
      rules->Add(rule, kind);
      for (std::size_t dot = rule.find('.'); dot != std::string_view::npos;
           dot = rule.find('.', dot + 1)) {
        rules->Add(rule.substr(dot + 1), kLongerNamed);
      }
    }
    return rules;
  }();
  return *kRules;
}

// Where the suffix of `domain` that has one label more than the one that
// starts at `start` starts; `domain.size() + 1` stands for the suffix of no
// label. REQUIRES: `start` > 0.
std::size_t LabelBefore(std::string_view domain, std::size_t start) {
  if (start < 2) return 0;
  const std::size_t dot = domain.rfind('.', start - 2);
  return dot == std::string_view::npos ? 0 : dot + 1;
}

}  // namespace

std::optional<std::string_view> RegistrableDomain(std::string_view domain) {
  const Rules& rules = TheRules();
  if (domain.empty()) return std::nullopt;
  // The labels of the public suffix by the prevailing rule: the longest
  // that matches, unless an exception does. The implicit rule "*" gives one.
  std::size_t suffix_labels = 1;
  std::size_t start = domain.size() + 1;
  for (std::size_t labels = 1; start > 0; ++labels) {
    start = LabelBefore(domain, start);
    const std::uint8_t kind = rules.Find(domain.substr(start));
    if (kind & kException) {
      suffix_labels = labels - 1;
      break;
    }
    if (kind & kRule) suffix_labels = labels;
    // The name under "*." is a public suffix too, as browsers take it.
    if (kind & kWildcardBelow) suffix_labels = start > 0 ? labels + 1 : labels;
    if (!(kind & kLongerNamed)) break;
  }
  start = domain.size() + 1;
  for (std::size_t labels = 0; labels <= suffix_labels; ++labels) {
    if (start == 0) return std::nullopt;  // the domain is the suffix
    start = LabelBefore(domain, start);
  }
  return domain.substr(start);
}

}  // namespace core::internal
