#include "core/internal/stream_collection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/failure.h"
#include "core/internal/domain_batch.h"
#include "core/internal/domain_rule.h"
#include "core/internal/domain_scanner.h"
#include "core/internal/file_io.h"
#include "core/internal/out_of_memory.h"
#include "core/internal/string_list_impl.h"
#include "core/internal/unique_fd.h"

namespace core::internal {
namespace {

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

  // Scans the `size` bytes read into chunk(); false once a NUL byte has
  // ended the text.
  bool Scan(DomainScanner& scanner, std::size_t size) {
    const char* const end = chunk() + size;
    if (!scanner.Scan(chunk(), end)) return false;
    const std::string_view so_far = scanner.DomainSoFar(end);
    char* moved = chunk() - so_far.size();
    if (!so_far.empty()) std::memmove(moved, so_far.data(), so_far.size());
    scanner.MoveDomainSoFar(moved);
    return true;
  }

 private:
  const std::size_t chunk_size_;
  std::unique_ptr<char[]> buffer_;
};

// Reads into `into`; 0 at the end. A read error reports the file as not
// openable, as loading it would.
std::size_t ReadChunk(int fd, char* into, std::size_t size,
                      const std::string& name) {
  const ssize_t got = ReadSome(fd, into, size);
  if (got < 0) throw Failure::CannotOpen(name);
  return static_cast<std::size_t>(got);
}

}  // namespace

void CollectFromDescriptor(int fd, const std::string& name,
                           std::string_view exceptions, StringList& result,
                           std::size_t chunk_size) {
  StringListImpl& domains = StringListAccess::Impl(result);
  ReportingOutOfMemory([&] {
    const MergeOnExit merge(domains);
    DomainBatch batch(exceptions, domains);
    DomainScanner scanner(batch);
    StreamBuffer buffer(std::max<std::size_t>(chunk_size, 1));
    const bool drain = IsPipeOrSocket(fd);
    bool text_goes_on = true;
    for (;;) {
      const std::size_t got =
          ReadChunk(fd, buffer.chunk(), buffer.chunk_size(), name);
      if (got == 0) break;
      // After a NUL byte the rest of a pipe is read but not looked at, so
      // that the program writing into it is not cut off.
      if (text_goes_on) text_goes_on = buffer.Scan(scanner, got);
      if (!text_goes_on && !drain) break;
    }
    if (text_goes_on) scanner.Finish(buffer.chunk());
    batch.Flush();
  });
}

}  // namespace core::internal
