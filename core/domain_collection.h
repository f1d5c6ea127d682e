#ifndef DOMAINSAMMLER_CORE_DOMAIN_COLLECTION_H_
#define DOMAINSAMMLER_CORE_DOMAIN_COLLECTION_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/collect_options.h"
#include "core/native_file.h"
#include "core/progress.h"
#include "core/string_list.h"
#include "core/text_notes.h"

namespace core {

// The exceptions text a user starts with: the own company's domain and two
// large public mail services.
inline constexpr std::string_view kDefaultExceptions =
    "example.com gmx.de web.de";

// The most bytes of a line that make up its domain.
inline constexpr std::size_t kMaxDomainLength = 255;

// Adds to `result` the domain of every line of `addresses` that `exceptions`
// does not hold as a substring and `result` does not hold yet; or, as
// `options` ask, the domains of the addresses in the lines, less those that
// `exceptions` or the free-mail list leave out. A domain `result` holds
// already is counted (StringList::TimesMet()). Throws
// Failure::CannotInsertLine() when `result` refuses an entry and
// Failure::OutOfMemory() when memory runs out; what was added stays, in
// order.
void CollectDomains(const StringList& addresses, std::string_view exceptions,
                    StringList& result, const CollectOptions& options = {});

// Like CollectDomains(), telling `progress` how many lines it has visited;
// when `progress` asks to stop, throws Cancelled and what was added stays.
void CollectDomains(const StringList& addresses, std::string_view exceptions,
                    StringList& result, const Progress& progress,
                    const CollectOptions& options = {});

// Collects into `result` the domains of the lines of the file `file_name`,
// as LoadLinesFromFile() followed by CollectDomains() would, in the same
// order, but reading the file a chunk at a time: memory grows with the
// domains, not with the file. Throws the failures of both; on one, what was
// added stays, in order. The file's text is what its content says: a gzip
// file is inflated; in address mode, UTF-16 (with or without a byte-order
// mark) is decoded, contact cards, directory exports, mail and JSON give a
// line per record, and a NUL byte ends a line; the first-"@" rule reads
// the bytes, up to a NUL byte. Returns what was found out on the way.
TextNotes CollectDomainsFromFile(const std::string& file_name,
                                 std::string_view exceptions,
                                 StringList& result,
                                 const CollectOptions& options = {});

// Like CollectDomainsFromFile(), reading the open `file` to its end; `name`
// stands for it in messages.
TextNotes CollectDomainsFromDescriptor(NativeFile file, const std::string& name,
                                       std::string_view exceptions,
                                       StringList& result,
                                       const CollectOptions& options = {});

// The domains that "without free mail" leaves out, with their subdomains:
// free-mail and internet-provider mailboxes, sorted, in lower case.
std::span<const std::string_view> FreeMailDomains();

// The date of the Public Suffix List whose top-level domains address mode
// accepts: "2023-02-09".
std::string_view PublicSuffixListDate();

// The exceptions text that a user's UTF-8 `text` stands for. For the
// first-"@" rule: the text itself and, where it differs, the same text in
// Windows-1252, so that domains from UTF-8 files and from older Windows
// files are both left out. A line end keeps the two apart, since no domain
// holds one; a character Windows-1252 lacks becomes a line end too. Text
// that is not valid UTF-8 is used as it is. In address mode, the text
// itself: each name is read as UTF-8 (else Windows-1252) and taken in the
// one form of a domain, whatever code page the list was written in.
std::string ExceptionsForBothEncodings(std::string_view text,
                                       const CollectOptions& options);

// The names of an address-mode exceptions text that name no domain, in
// UTF-8 ("@", "*." and "." before a name and a "." after it dropped): they
// leave nothing out, rather than a shorter domain in their place.
std::vector<std::string> IgnoredExceptions(std::string_view text);

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_DOMAIN_COLLECTION_H_
