#include "core/domain_collection.h"

#include <algorithm>
#include <cstdint>

#include "core/failure.h"
#include "core/internal/domain_batch.h"
#include "core/internal/domain_rule.h"
#include "core/internal/file_io.h"
#include "core/internal/out_of_memory.h"
#include "core/internal/stream_collection.h"
#include "core/internal/string_list_impl.h"
#include "core/internal/text_collection.h"
#include "core/internal/unique_file.h"
#include "core/internal/windows_1252.h"

namespace core {
namespace {

using internal::StringListImpl;

constexpr std::size_t kLinesPerReport = std::size_t{1} << 16;

}  // namespace

std::optional<std::string> ExtractDomain(std::string_view line) {
  const std::optional<std::string_view> raw = internal::RawDomainOf(line);
  if (!raw) return std::nullopt;
  std::string domain(raw->size(), '\0');
  internal::FoldDomainInto(*raw, domain.data());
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
  const std::size_t count = lines.Count();
  const auto visited = [&](std::size_t line) {
    if (progress && !progress(line, count)) throw Cancelled();
  };
  internal::ReportingOutOfMemory([&] {
    const internal::MergeOnExit merge(domains);
    // Each line adds at most one domain. Reserved up front, the list's table
    // of entries is never copied while it grows.
    domains.ReserveFor(std::min(count, domains.capacity() - domains.Count()));
    const internal::LineTable& loaded = lines.loaded_lines();
    internal::CollectFromLoadedText(loaded, exceptions, domains, visited);
    if (loaded.Count() == count) return;
    // Entries added one by one go through the same rule, a line at a time.
    internal::DomainBatch batch(exceptions, domains);
    for (std::size_t i = loaded.Count(); i < count; ++i) {
      if (i % kLinesPerReport == 0) visited(i);
      if (const auto raw = internal::RawDomainOf(lines[i])) batch.Offer(*raw);
    }
    batch.Flush();
  });
}

void CollectDomainsFromDescriptor(NativeFile file, const std::string& name,
                                  std::string_view exceptions,
                                  StringList& result) {
  internal::CollectFromDescriptor(file, name, exceptions, result,
                                  internal::kStreamChunk);
}

void CollectDomainsFromFile(const std::string& file_name,
                            std::string_view exceptions, StringList& result) {
  const internal::UniqueFile file = internal::OpenForReading(file_name);
  if (!file.valid()) throw Failure::CannotOpen(file_name);
  CollectDomainsFromDescriptor(file.get(), file_name, exceptions, result);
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
