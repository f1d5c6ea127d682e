#include "core/domain_collection.h"

#include <algorithm>
#include <cstdint>

#include "core/internal/out_of_memory.h"
#include "core/internal/string_list_impl.h"
#include "core/internal/substring_index.h"
#include "core/internal/windows_1252.h"

namespace core {
namespace {

using internal::StringListImpl;

constexpr std::size_t kLinesPerReport = std::size_t{1} << 16;

// The raw text behind the first "@" of `line`, cut to kMaxDomainLength.
std::optional<std::string_view> RawDomain(std::string_view line) {
  const std::size_t at = line.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  return line.substr(at + 1, kMaxDomainLength);
}

// Folds "A".."Z" to "a".."z" into `out`, whatever the locale; every other
// byte stays.
std::string_view FoldAsciiInto(std::string_view raw, char* out) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto byte = static_cast<unsigned char>(raw[i]);
    out[i] = static_cast<char>(
        static_cast<unsigned>(byte - 'A') < 26u ? byte + ('a' - 'A') : byte);
  }
  return {out, raw.size()};
}

struct Candidate {
  bool found = false;  // whether the line holds an "@"
  std::string_view domain;
  std::uint64_t hash = 0;
};

// Extracts the domains of the address lines a few lines ahead of the one
// being tested, and asks the result list to prefetch their index memory, so
// that the cache misses of successive lookups overlap.
class DomainPipeline {
 public:
  DomainPipeline(const StringListImpl& addresses, const StringListImpl& result)
      : addresses_(addresses), result_(result), size_(addresses.Count()) {
    for (std::size_t i = 0; i < std::min(kDepth, size_); ++i) Prepare(i);
  }

  std::size_t size() const { return size_; }

  // The candidate of line `i`; valid until the next call. Lines must be
  // taken in order.
  const Candidate& Take(std::size_t i) {
    const Candidate& halfway = ahead_[(i + kDepth / 2) % kSlots];
    if (halfway.found) result_.PrefetchEntry(halfway.hash);
    // One slot more than lines ahead, so that this one is not overwritten.
    if (i + kDepth < size_) Prepare(i + kDepth);
    return ahead_[i % kSlots];
  }

 private:
  static constexpr std::size_t kDepth = 32;
  static constexpr std::size_t kSlots = kDepth + 1;

  void Prepare(std::size_t i) {
    Candidate& candidate = ahead_[i % kSlots];
    const std::optional<std::string_view> raw = RawDomain(addresses_[i]);
    candidate.found = raw.has_value();
    if (!raw) return;
    candidate.domain = FoldAsciiInto(*raw, buffers_[i % kSlots]);
    candidate.hash = StringListImpl::HashOf(candidate.domain);
    result_.PrefetchSlot(candidate.hash);
  }

  const StringListImpl& addresses_;
  const StringListImpl& result_;
  const std::size_t size_;
  Candidate ahead_[kSlots];
  char buffers_[kSlots][kMaxDomainLength];
};

}  // namespace

std::optional<std::string> ExtractDomain(std::string_view line) {
  const std::optional<std::string_view> raw = RawDomain(line);
  if (!raw) return std::nullopt;
  char folded[kMaxDomainLength];
  return std::string(FoldAsciiInto(*raw, folded));
}

void CollectDomains(const StringList& addresses, std::string_view exceptions,
                    StringList& result) {
  CollectDomains(addresses, exceptions, result, Progress());
}

void CollectDomains(const StringList& addresses, std::string_view exceptions,
                    StringList& result, const Progress& progress) {
  const StringListImpl& lines = internal::StringListAccess::Impl(addresses);
  StringListImpl& domains = internal::StringListAccess::Impl(result);
  internal::ReportingOutOfMemory([&] {
    const internal::SubstringIndex excluded(exceptions);
    const internal::MergeOnExit merge(domains);
    DomainPipeline pipeline(lines, domains);
    for (std::size_t i = 0; i < pipeline.size(); ++i) {
      if (i % kLinesPerReport == 0 && progress &&
          !progress(i, pipeline.size())) {
        throw Cancelled();
      }
      const Candidate& candidate = pipeline.Take(i);
      // Both tests only read, so asking the cheap one first gives the same
      // result as the order a user would think of.
      if (!candidate.found ||
          domains.Contains(candidate.domain, candidate.hash)) {
        continue;
      }
      if (!candidate.domain.empty() && excluded.Contains(candidate.domain)) {
        continue;
      }
      domains.Append(candidate.domain, candidate.hash);
    }
  });
}

std::string ExceptionsForBothEncodings(std::string_view text) {
  return internal::ReportingOutOfMemory([text] {
    std::string both(text);
    const std::optional<std::string> old_files =
        internal::Utf8ToWindows1252(text, '\n');
    if (old_files && *old_files != text) both += '\n' + *old_files;
    return both;
  });
}

}  // namespace core
