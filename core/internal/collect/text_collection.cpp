#include "core/internal/collect/text_collection.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/failure.h"
#include "core/internal/base/out_of_memory.h"
#include "core/internal/collect/address_finder.h"
#include "core/internal/collect/domain_batch.h"
#include "core/internal/collect/domain_exclusion.h"
#include "core/internal/collect/domain_grouping.h"
#include "core/internal/collect/domain_rule.h"
#include "core/internal/collect/domain_scanner.h"
#include "core/internal/collect/parallel_addresses.h"
#include "core/internal/store/line_splitting.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {
namespace {

constexpr std::size_t kLinesPerReport = std::size_t{1} << 16;

using Visited = std::function<void(std::size_t lines)>;

// Scans the text of `lines`, which holds no NUL byte, `piece` bytes at a
// time, calling `visited` with the lines visited so far before each piece.
template <typename Scanner>
void ScanInPieces(const LineTable& lines, Scanner& scanner, std::size_t piece,
                  const Visited& visited) {
  const std::string_view text = lines.Text();
  for (std::size_t done = 0; done < text.size(); done += piece) {
    visited(lines.LinesBefore(done));
    const std::size_t size = std::min(piece, text.size() - done);
    scanner.Scan(text.data() + done, text.data() + done + size);
  }
}

const char* EndOf(const LineTable& lines) {
  return lines.Text().data() + lines.Text().size();
}

// Adds the domains of `lines`, a loaded file's, to `result`, as a run over
// the lines one by one would. On a failure what was added stays.
void CollectFromLoadedText(const LineTable& lines,
                           const DomainExclusion& exclusion,
                           const DomainGrouping* grouping,
                           StringListImpl& result, const Visited& visited,
                           const ParallelRule& rule) {
  if (lines.Count() == 0) return;
  const std::size_t piece = std::max<std::size_t>(rule.piece, 1);
  if (lines.Text().size() >= rule.least_text &&
      MayAddInParallel(result, lines.Count())) {
    if (auto team = StartTeamOrNull(rule)) {
      ParallelScan scan(exclusion, result, grouping, std::move(team));
      ScanInPieces(lines, scan, piece, visited);
      scan.Finish(EndOf(lines));
      return;
    }
  }
  DomainBatch batch(exclusion, result, grouping);
  DomainScanner scanner(batch);
  ScanInPieces(lines, scanner, piece, visited);
  scanner.Finish(EndOf(lines));
  batch.Flush();
}

// Adds the domains of the addresses in `lines`: the loaded text as a
// stream's (AddressPieces), then the lines added one by one.
void CollectAddressesOfLines(const StringListImpl& lines,
                             const DomainExclusion& exclusion,
                             const DomainGrouping* grouping,
                             StringListImpl& result, const Visited& visited,
                             const ParallelRule& rule) {
  const LineTable& loaded = lines.loaded_lines();
  {
    const std::size_t piece = std::max<std::size_t>(rule.piece, 1);
    AddressPieces pieces(exclusion, grouping, result, piece,
                         loaded.Text().size() >= rule.least_text, rule);
    ScanInPieces(loaded, pieces, piece, visited);
    pieces.Finish();
  }
  DomainBatch batch(exclusion, result, grouping);
  AddressFinder finder;
  const auto offer = [&batch](std::string_view domain) { batch.Offer(domain); };
  for (std::size_t i = loaded.Count(); i < lines.Count(); ++i) {
    if (i % kLinesPerReport == 0) visited(i);
    const std::string_view line = lines[i];
    finder.Find(line.data(), line.data() + line.size(), offer);
    finder.EndLine();
  }
  batch.Flush();
}

}  // namespace

void CollectFromList(const StringList& addresses, std::string_view exceptions,
                     StringList& result, const Progress& progress,
                     const ParallelRule& rule, const CollectOptions& options) {
  const StringListImpl& lines = StringListAccess::Impl(addresses);
  StringListImpl& domains = StringListAccess::Impl(result);
  const std::size_t count = lines.Count();
  const auto visited = [&](std::size_t line) {
    if (progress && !progress(line, count)) throw Cancelled();
  };
  ReportingOutOfMemory([&] {
    domains.IndexLoadedLines();
    const MergeOnExit merge(domains);
    const DomainExclusion exclusion(exceptions, options, domains);
    const RecordOnExit record(exclusion, domains);
    const DomainGrouping grouping(exclusion, options);
    const DomainGrouping* const grouped = grouping.IfGrouping();
    const DomainExclusion& sifted = grouping.SieveExclusion();
    // Each line adds at most one domain, and most lines do in address mode
    // too. Reserved up front, the list's table of entries is never copied
    // while it grows.
    domains.ReserveFor(std::min(count, domains.capacity() - domains.Count()));
    if (options.addresses) {
      CollectAddressesOfLines(lines, sifted, grouped, domains, visited, rule);
      return;
    }
    const LineTable& loaded = lines.loaded_lines();
    CollectFromLoadedText(loaded, sifted, grouped, domains, visited, rule);
    if (loaded.Count() == count) return;
    // Entries added one by one go through the same rule, a line at a time.
    DomainBatch batch(sifted, domains, grouped);
    for (std::size_t i = loaded.Count(); i < count; ++i) {
      if (i % kLinesPerReport == 0) visited(i);
      if (const auto raw = RawDomainOf(lines[i])) batch.Offer(*raw);
    }
    batch.Flush();
  });
}

}  // namespace core::internal
