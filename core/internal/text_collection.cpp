#include "core/internal/text_collection.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "core/internal/domain_batch.h"
#include "core/internal/domain_scanner.h"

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
  std::atomic<bool> stop{false};
  std::exception_ptr other_failure;
  const auto run_other = [&] {
    try {
      DomainBatch batch(exceptions, result, 1);
      Scan(lines, batch, [&](std::size_t) { return !stop.load(); });
    } catch (...) {
      other_failure = std::current_exception();
      stop = true;
    }
  };
  result.StartShardAdds();
  std::optional<std::thread> other;
  try {
    other.emplace(run_other);
  } catch (const std::system_error&) {
    return false;
  }
  // What either thread has added is listed, also when one of them failed.
  const auto join_and_list = [&] {
    other->join();
    result.ListShardEntries();
  };
  try {
    DomainBatch batch(exceptions, result, 0);
    Scan(lines, batch, [&](std::size_t done) {
      if (stop.load()) return false;
      visited(lines.LinesBefore(done));
      return true;
    });
  } catch (...) {
    stop = true;  // a failure or stop here ends the other scan too
    join_and_list();
    throw;
  }
  join_and_list();
  if (other_failure) std::rethrow_exception(other_failure);
  return true;
}

}  // namespace

void CollectFromLoadedText(const LineTable& lines, std::string_view exceptions,
                           StringListImpl& result,
                           const std::function<void(std::size_t)>& visited) {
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
