#include "core/internal/collect/domain_exclusion.h"

#include <algorithm>

#include "core/internal/base/utf8.h"
#include "core/internal/base/windows_1252.h"
#include "core/internal/collect/domain_form.h"
#include "core/internal/collect/known_domains.h"

namespace core::internal {
namespace {

// Calls named(name) for each name of an address-mode exceptions text, less
// what people type around a domain: "@gmx.de", "*.gmx.de", ".gmx.de" and
// "gmx.de." name gmx.de.
template <typename Named>
void ForEachExceptionName(std::string_view exceptions, Named named) {
  constexpr std::string_view kBetween = " \t,;\r\n";
  for (std::size_t at = 0; at < exceptions.size();) {
    const std::size_t start = exceptions.find_first_not_of(kBetween, at);
    if (start == std::string_view::npos) break;
    const std::size_t end = exceptions.find_first_of(kBetween, start);
    std::string_view name = exceptions.substr(start, end - start);
    // A piece of nothing but "@*.", such as "*.", gives npos here; the minimum turns that into the
    // whole length, since removing more than the view holds is undefined. The name is then empty
    // and skipped.
    name.remove_prefix(std::min(name.find_first_not_of("@*."), name.size()));
    while (name.ends_with('.')) name.remove_suffix(1);
    if (!name.empty()) named(name);
    at = end == std::string_view::npos ? exceptions.size() : end;
  }
}

}  // namespace

// held_passed_ compares against key_, so key_ must stay declared before it. The key's first two
// characters are the mode and the free-mail flag, so the text behind them cannot be mistaken for
// either. An empty result has nothing that could have failed to pass.
DomainExclusion::DomainExclusion(std::string_view exceptions,
                                 const CollectOptions& options,
                                 const StringListImpl& result)
    // Grouped in the default mode, an entry passed as the text found, not
    // as itself: "firma.de" for "vertrieb.firma.de" where the exceptions
    // text holds "intern.firma.de".
    : key_(std::string(options.addresses ? "a"
                       : options.group   ? "g"
                                         : "f") +
           (options.without_free_mail ? "m" : "-") + std::string(exceptions)),
      held_passed_(result.Count() == 0 || result.passed() == key_) {
  if (!options.addresses) {
    substrings_.emplace(exceptions);
  } else {
    ForEachExceptionName(exceptions, [this](std::string_view named) {
      if (std::optional<std::string> domain = DomainFormOfText(named)) {
        domains_.insert(std::move(*domain));
      }
    });
  }
  if (options.without_free_mail) {
    for (const std::string_view domain : FreeMailDomains()) {
      if (std::optional<std::string> form = DomainFormOfText(domain)) {
        domains_.insert(std::move(*form));
      }
    }
  }
}

std::vector<std::string> IgnoredExceptionNames(std::string_view exceptions) {
  std::vector<std::string> ignored;
  ForEachExceptionName(exceptions, [&ignored](std::string_view named) {
    // The same test by which the constructor drops a name; the two must agree, or a name would be
    // ignored unreported.
    if (!DomainFormOfText(named)) {
      std::string text;
      for (const char32_t c : CodePointsOf(named)) AppendUtf8(c, text);
      ignored.push_back(std::move(text));
    }
  });
  return ignored;
}

bool DomainExclusion::WithinNamed(std::string_view domain,
                                  std::size_t least) const {
  if (domains_.empty()) return false;
  // Cuts one label at a time from the front, so only whole labels match: "notfirma.de" is not
  // within "firma.de". With `least` 8, "a.b.firma.de" is looked up itself, then "b.firma.de";
  // "firma.de", 8 bytes, ends the loop unasked.
  while (domain.size() > least) {
    if (domains_.contains(domain)) return true;
    const std::size_t dot = domain.find('.');
    if (dot == std::string_view::npos) return false;
    domain.remove_prefix(dot + 1);
  }
  return false;
}

bool DomainExclusion::Excludes(std::string_view domain) const {
  // The empty string is a substring of every text, so it is answered before the index is asked.
  if (domain.empty()) return false;
  // The text must hold the domain, not the reverse: "intern.firma.de" in it also leaves out
  // "firma.de", but not "x.intern.firma.de".
  return (substrings_ && substrings_->Contains(domain)) || WithinNamed(domain);
}

}  // namespace core::internal
