#include "core/domain_collection.h"

#include "core/failure.h"
#include "core/internal/base/out_of_memory.h"
#include "core/internal/base/windows_1252.h"
#include "core/internal/collect/domain_exclusion.h"
#include "core/internal/collect/domain_rule.h"
#include "core/internal/collect/known_domains.h"
#include "core/internal/collect/stream_collection.h"
#include "core/internal/collect/text_collection.h"
#include "core/internal/io/file_io.h"
#include "core/internal/io/unique_file.h"

namespace core {

void CollectDomains(const StringList& addresses, std::string_view exceptions,
                    StringList& result, const CollectOptions& options) {
  // The explicit Progress() selects the overload below; without it this call would recurse.
  CollectDomains(addresses, exceptions, result, Progress(), options);
}

void CollectDomains(const StringList& addresses, std::string_view exceptions,
                    StringList& result, const Progress& progress,
                    const CollectOptions& options) {
  internal::CollectFromList(addresses, exceptions, result, progress, {},
                            options);
}

TextNotes CollectDomainsFromDescriptor(NativeFile file, const std::string& name,
                                       std::string_view exceptions,
                                       StringList& result,
                                       const CollectOptions& options) {
  return internal::CollectFromDescriptor(file, name, exceptions, result,
                                         internal::kStreamChunk, {}, options);
}

TextNotes CollectDomainsFromFile(const std::string& file_name,
                                 std::string_view exceptions,
                                 StringList& result,
                                 const CollectOptions& options) {
  const internal::UniqueFile file = internal::OpenToRead(file_name);
  return CollectDomainsFromDescriptor(file.get(), file_name, exceptions, result,
                                      options);
}

std::span<const std::string_view> FreeMailDomains() {
  return internal::FreeMailDomains();
}

std::string_view PublicSuffixListDate() {
  return internal::PublicSuffixListDate();
}

std::string ExceptionsForBothEncodings(std::string_view text,
                                       const CollectOptions& options) {
  return internal::ReportingOutOfMemory([text, &options] {
    std::string both(text);
    if (options.addresses) return both;
    const std::optional<std::string> old_files =
        internal::Utf8ToWindows1252(text, '\n');
    // Pure ASCII such as "gmx.de" converts to itself and is not doubled. "müller.de" has 10 bytes
    // in UTF-8 and 9 in Windows-1252, so both forms are kept, with a line end between them.
    if (old_files && *old_files != text) both += '\n' + *old_files;
    return both;
  });
}

std::vector<std::string> IgnoredExceptions(std::string_view text) {
  return internal::ReportingOutOfMemory(
      [text] { return internal::IgnoredExceptionNames(text); });
}

}  // namespace core
