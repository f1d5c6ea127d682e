#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_EXCLUSION_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_EXCLUSION_H_

#include <cstddef>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/collect_options.h"
#include "core/internal/collect/substring_index.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {

// Which domains a run leaves out: those the exceptions text holds as a
// substring, or in address mode those it names and their subdomains; and,
// when asked, the free-mail domains and their subdomains. Built once a run;
// any number of threads may ask at once.
//
// It also knows whether the entries `result` held at the run's start passed
// it, so that the run counts them without asking; they did when the runs
// that added them left out the same. A user who changes the exceptions
// between runs lengthens the next runs: each domain met that the list held
// is asked about once a run.
class DomainExclusion {
 public:
  // Throws std::bad_alloc.
  DomainExclusion(std::string_view exceptions, const CollectOptions& options,
                  const StringListImpl& result);
  // Leaves nothing out, and takes every held entry as passed: for sieves
  // whose domains were judged before.
  struct Nothing {};
  explicit DomainExclusion(Nothing) : held_passed_(true) {}
  DomainExclusion(const DomainExclusion&) = delete;
  DomainExclusion& operator=(const DomainExclusion&) = delete;

  // Whether `domain`, folded, is left out; the empty domain never is.
  bool Excludes(std::string_view domain) const;

  // In address mode, whether `domain` is left out for a name that
  // `judged`, a shorter suffix of it that is judged by itself, does not
  // cover: one that names `domain` or a suffix longer than `judged`.
  bool ExcludesAbove(std::string_view domain, std::string_view judged) const {
    return WithinNamed(domain, judged.size());
  }

  // Whether every entry the result held at the run's start passed this.
  bool HeldPassed() const { return held_passed_; }

  // Records in `result`, at the run's end, what its entries passed; where
  // memory is short, that they passed nothing known, which costs the next
  // run time, never a wrong count.
  void RecordIn(StringListImpl& result) const noexcept {
    try {
      result.set_passed(held_passed_ ? std::optional<std::string>(key_)
                                     : std::nullopt);
    } catch (const std::bad_alloc&) {
      result.set_passed(std::nullopt);
    }
  }

 private:
  // Whether `domain` is one of `domains_` or a subdomain of one longer
  // than `least` bytes.
  bool WithinNamed(std::string_view domain, std::size_t least = 0) const;

  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };

  // What decides what is left out: the mode, free mail and the text.
  std::string key_;
  bool held_passed_;
  std::optional<SubstringIndex> substrings_;
  std::unordered_set<std::string, TextHash, std::equal_to<>> domains_;
};

// The names of an address-mode exceptions text that give no domain, in
// UTF-8: they leave nothing out, never a shorter domain in their place.
std::vector<std::string> IgnoredExceptionNames(std::string_view exceptions);

// Records what the result's entries passed when a run ends, also when a
// failure or a stop ends it.
class RecordOnExit {
 public:
  RecordOnExit(const DomainExclusion& exclusion, StringListImpl& result)
      : exclusion_(exclusion), result_(result) {}
  RecordOnExit(const RecordOnExit&) = delete;
  RecordOnExit& operator=(const RecordOnExit&) = delete;
  ~RecordOnExit() { exclusion_.RecordIn(result_); }

 private:
  const DomainExclusion& exclusion_;
  StringListImpl& result_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_EXCLUSION_H_
