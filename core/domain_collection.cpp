#include "core/domain_collection.h"

#include <algorithm>
#include <cstdint>

#include "core/internal/domain_batch.h"
#include "core/internal/out_of_memory.h"
#include "core/internal/string_list_impl.h"
#include "core/internal/windows_1252.h"

namespace core {
namespace {

using internal::StringListImpl;

constexpr std::size_t kLinesPerReport = std::size_t{1} << 16;

}  // namespace

std::optional<std::string> ExtractDomain(std::string_view line) {
  const std::optional<std::string_view> raw = internal::RawDomainOf(line);
  if (!raw) return std::nullopt;
  std::string domain(*raw);
  for (char& byte : domain) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte + 32);
  }
  return domain;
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
    const internal::MergeOnExit merge(domains);
    internal::DomainBatch batch(exceptions, domains);
    const std::size_t count = lines.Count();
    for (std::size_t i = 0; i < count; ++i) {
      if (i % kLinesPerReport == 0 && progress && !progress(i, count)) {
        throw Cancelled();
      }
      if (const auto raw = internal::RawDomainOf(lines[i])) batch.Offer(*raw);
    }
    batch.Flush();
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
