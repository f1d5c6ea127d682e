#include "core/internal/stream_collection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "core/failure.h"
#include "core/internal/domain_batch.h"
#include "core/internal/domain_rule.h"
#include "core/internal/domain_scanner.h"
#include "core/internal/file_io.h"
#include "core/internal/helper_thread.h"
#include "core/internal/out_of_memory.h"
#include "core/internal/string_list_impl.h"

namespace core::internal {
namespace {

// Chunks of this size or more are scanned by two threads; for smaller ones
// handing a chunk over costs more than it saves.
constexpr std::size_t kTwoThreadsChunk = std::size_t{64} << 10;

// Scans a stream's chunks in two threads, each taking the domains of one
// shard of the result, as long as what a chunk may add cannot fill up the
// result list; from then on, or when no second thread starts, in one
// thread and in line order, so that the list refuses what it would refuse
// in one thread.
class ChunkScanner {
 public:
  ChunkScanner(std::string_view exceptions, StringListImpl& result,
               bool two_threads)
      : result_(result), all_(exceptions, result), scanner_(all_) {
    if (!two_threads) return;
    try {
      two_.emplace(exceptions, result);
    } catch (const std::system_error&) {
      return;  // one thread does it all
    }
    scanner_.HandTo(two_->first);
  }

  // Scans [begin, end), which goes on from the previous chunk; false once a
  // NUL byte has ended the text.
  bool Scan(const char* begin, const char* end) {
    if (two_ && !RoomFor(static_cast<std::size_t>(end - begin))) {
      EndTwoThreads();
    }
    if (!two_) return scanner_.Scan(begin, end);
    // On a failure here, two_'s helper waits for its scan as it goes.
    two_->helper.Run(
        [&second = two_->second, begin, end] { second.Scan(begin, end); });
    const bool goes_on = scanner_.Scan(begin, end);
    two_->helper.Wait();
    result_.ListShardEntries();  // counts them for the next RoomFor()
    return goes_on;              // the second scanner read the same bytes
  }

  std::string_view DomainSoFar(const char* end) const {
    return scanner_.DomainSoFar(end);
  }
  void MoveDomainSoFar(const char* moved) {
    scanner_.MoveDomainSoFar(moved);
    if (two_) two_->second.MoveDomainSoFar(moved);
  }

  // Ends the last line at `text_end` and adds what is left.
  void Finish(const char* text_end) {
    scanner_.Finish(text_end);
    if (two_) two_->second.Finish(text_end);
  }

  // Adds every domain offered so far.
  void Flush() {
    if (two_) EndTwoThreads();
    all_.Flush();
  }

 private:
  struct TwoThreads {
    TwoThreads(std::string_view exceptions, StringListImpl& result)
        : shard_adds(result),
          first(exceptions, result, 0),
          second_batch(exceptions, result, 1),
          second(second_batch) {}

    ShardAdds shard_adds;  // first: lists what both added, once they are done
    DomainBatch first;
    DomainBatch second_batch;
    DomainScanner second;
    HelperThread helper;  // last: its scan ends before the rest goes
  };

  // Whether what a chunk of `size` bytes may add, a domain a line besides
  // those the batches hold, fits into the result for sure.
  bool RoomFor(std::size_t size) {
    const std::size_t most = size + 1 + 2 * DomainBatch::kCapacity;
    return result_.capacity() - result_.Count() >= most &&
           result_.ReserveFor(most);
  }

  // Adds what the two threads' batches hold; one thread goes on.
  void EndTwoThreads() {
    two_->first.Flush();
    two_->second_batch.Flush();
    scanner_.HandTo(all_);
    two_.reset();
  }

  StringListImpl& result_;
  DomainBatch all_;
  DomainScanner scanner_;
  std::optional<TwoThreads> two_;
};

// Reads a stream a chunk at a time into one buffer. Of a line cut by a
// chunk's end, only its domain so far is kept, at most kMaxDomainLength
// bytes, right in front of where the next chunk is read.
class StreamBuffer {
 public:
  explicit StreamBuffer(std::size_t chunk_size)
      : chunk_size_(chunk_size),
        buffer_(std::make_unique<char[]>(kMaxDomainLength + chunk_size)) {}

  // Where the next chunk goes, and how large it may be.
  char* chunk() { return buffer_.get() + kMaxDomainLength; }
  std::size_t chunk_size() const { return chunk_size_; }

  // Moves the domain so far of the line that a chunk of `size` bytes
  // ended in front of where the next chunk goes.
  void KeepDomainSoFar(ChunkScanner& scanner, std::size_t size) {
    const std::string_view so_far = scanner.DomainSoFar(chunk() + size);
    char* moved = chunk() - so_far.size();
    if (!so_far.empty()) std::memmove(moved, so_far.data(), so_far.size());
    scanner.MoveDomainSoFar(moved);
  }

 private:
  const std::size_t chunk_size_;
  std::unique_ptr<char[]> buffer_;
};

// Reads into `into`; 0 at the end. A read error reports the file as not
// openable, as loading it would.
std::size_t ReadChunk(NativeFile file, char* into, std::size_t size,
                      const std::string& name) {
  const std::int64_t got = ReadSome(file, into, size);
  if (got < 0) throw Failure::CannotOpen(name);
  return static_cast<std::size_t>(got);
}

}  // namespace

void CollectFromDescriptor(NativeFile file, const std::string& name,
                           std::string_view exceptions, StringList& result,
                           std::size_t chunk_size) {
  StringListImpl& domains = StringListAccess::Impl(result);
  ReportingOutOfMemory([&] {
    const MergeOnExit merge(domains);
    StreamBuffer buffer(std::max<std::size_t>(chunk_size, 1));
    // Only a sorted list does not show the order in which entries came.
    ChunkScanner scanner(exceptions, domains,
                         buffer.chunk_size() >= kTwoThreadsChunk &&
                             domains.order() == StringListImpl::Order::kSorted);
    const bool drain = IsPipeOrSocket(file);
    bool text_goes_on = true;
    for (;;) {
      const std::size_t got =
          ReadChunk(file, buffer.chunk(), buffer.chunk_size(), name);
      if (got == 0) break;
      // After a NUL byte the rest of a pipe is read but not looked at, so
      // that the program writing into it is not cut off.
      if (text_goes_on) {
        text_goes_on = scanner.Scan(buffer.chunk(), buffer.chunk() + got);
        if (text_goes_on) buffer.KeepDomainSoFar(scanner, got);
      }
      if (!text_goes_on && !drain) break;
    }
    if (text_goes_on) scanner.Finish(buffer.chunk());
    scanner.Flush();
  });
}

}  // namespace core::internal
