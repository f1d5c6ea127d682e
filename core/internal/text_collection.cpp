#include "core/internal/text_collection.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <system_error>

#include "core/internal/domain_batch.h"
#include "core/internal/domain_scanner.h"
#include "core/internal/helper_thread.h"

namespace core::internal {
namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;
// Below this, starting a thread costs more than it saves.
constexpr std::size_t kTwoThreadsFrom = std::size_t{4} << 20;

// Offers the domains of the text of `lines` to `batch`, asking `go_on` with
// the lines visited before each piece. Returns false when `go_on` stopped
// the scan; the domains of a stopped scan are not all offered.
template <typename GoOn>
bool Scan(const LineTable& lines, DomainBatch& batch, GoOn go_on) {
  const std::string_view text = lines.Text();
  DomainScanner scanner(batch);
  for (std::size_t done = 0; done < text.size(); done += kPiece) {
    if (!go_on(done)) return false;
    const std::size_t piece = std::min(kPiece, text.size() - done);
    scanner.Scan(text.data() + done, text.data() + done + piece);
  }
  scanner.Finish(text.data() + text.size());
  batch.Flush();
  return true;
}

// Both threads scan the whole text, and each takes the domains of its own
// shard; the set's work, the larger part, is split in two. Returns false,
// having done nothing, when no second thread can be started.
bool CollectInTwoThreads(const LineTable& lines, std::string_view exceptions,
                         StringListImpl& result,
                         const std::function<void(std::size_t)>& visited) {
  const ShardAdds shard_adds(result);
  std::atomic<bool> stop{false};       // a failure or stop ends both scans
  std::optional<HelperThread> helper;  // waits for its scan when it goes
  try {
    helper.emplace();
  } catch (const std::system_error&) {
    return false;
  }
  helper->Run([&] {
    try {
      DomainBatch batch(exceptions, result, 1);
      Scan(lines, batch, [&](std::size_t) { return !stop.load(); });
    } catch (...) {
      stop = true;
      throw;
    }
  });
  try {
    DomainBatch batch(exceptions, result, 0);
    Scan(lines, batch, [&](std::size_t done) {
      if (stop.load()) return false;
      visited(lines.LinesBefore(done));
      return true;
    });
  } catch (...) {
    stop = true;
    throw;
  }
  helper->Wait();
  return true;
}

}  // namespace

void CollectFromLoadedText(const LineTable& lines, std::string_view exceptions,
                           StringListImpl& result,
                           const std::function<void(std::size_t)>& visited) {
  if (lines.Count() == 0) return;
  // Only a sorted list does not show the order in which entries came.
  const bool order_unseen = result.order() == StringListImpl::Order::kSorted;
  const bool cannot_fill_up =
      result.capacity() - result.Count() >= lines.Count();
  if (lines.Text().size() >= kTwoThreadsFrom && order_unseen &&
      cannot_fill_up && result.ReserveFor(lines.Count()) &&
      CollectInTwoThreads(lines, exceptions, result, visited)) {
    return;
  }
  DomainBatch batch(exceptions, result);
  Scan(lines, batch, [&](std::size_t done) {
    visited(lines.LinesBefore(done));
    return true;
  });
}

}  // namespace core::internal
