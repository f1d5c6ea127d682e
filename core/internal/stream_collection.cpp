#include "core/internal/stream_collection.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/failure.h"
#include "core/internal/byte_scan.h"
#include "core/internal/domain_batch.h"
#include "core/internal/domain_rule.h"
#include "core/internal/file_io.h"
#include "core/internal/out_of_memory.h"
#include "core/internal/string_list_impl.h"
#include "core/internal/unique_fd.h"

namespace core::internal {
namespace {

// Finds the domains in a stream of chunks. Only line ends, the first "@" of
// a line and a NUL byte matter; an empty line gives no domain, so a CR LF
// split between two chunks needs no care. Of a line cut by a chunk's end,
// only its domain so far is kept, at most kMaxDomainLength bytes, right in
// front of where the next chunk is read.
class DomainScanner {
 public:
  DomainScanner(DomainBatch& batch, std::size_t chunk_size)
      : batch_(batch),
        chunk_size_(chunk_size),
        buffer_(std::make_unique<char[]>(kMaxDomainLength + chunk_size)) {}

  // Where the next chunk goes, and how large it may be.
  char* chunk() { return buffer_.get() + kMaxDomainLength; }
  std::size_t chunk_size() const { return chunk_size_; }

  // Scans the `size` bytes read into chunk(); false once a NUL byte has
  // ended the text.
  bool Scan(std::size_t size) {
    const char* const end = chunk() + size;
    for (const char* block = chunk(); block < end; block += kLineBlock) {
      const auto block_size =
          std::min(static_cast<std::size_t>(end - block), kLineBlock);
      if (!ScanBlock(block, LineBytesOf(block, block_size))) return false;
    }
    KeepDomainSoFar(end);
    return true;
  }

  // Ends the last line at the end of the text.
  void Finish() { EndLine(chunk()); }

 private:
  // Takes the block's bytes that matter in order: an "@" only where it
  // starts a line's domain. False at a NUL byte.
  bool ScanBlock(const char* block, LineBytes found) {
    for (;;) {
      const std::uint64_t next =
          domain_ == nullptr ? (found.ends | found.ats) : found.ends;
      if (next == 0) return true;
      const int i = std::countr_zero(next);
      const std::uint64_t through_i = next ^ (next - 1);
      if ((found.ends & through_i) != 0) {
        EndLine(block + i);
        if (block[i] == '\0') return false;
      } else {
        domain_ = block + i + 1;
      }
      found.ends &= ~through_i;
      found.ats &= ~through_i;
    }
  }

  void EndLine(const char* line_end) {
    if (domain_ == nullptr) return;
    batch_.Offer(DomainBehindAt(domain_, line_end));
    domain_ = nullptr;
  }

  // Moves the domain of a line that goes on into the next chunk in front of
  // it, so that it continues there.
  void KeepDomainSoFar(const char* end) {
    if (domain_ == nullptr) return;
    const std::size_t kept = DomainBehindAt(domain_, end).size();
    char* moved = chunk() - kept;
    std::memmove(moved, domain_, kept);
    domain_ = moved;
  }

  DomainBatch& batch_;
  const std::size_t chunk_size_;
  std::unique_ptr<char[]> buffer_;
  const char* domain_ = nullptr;  // where the current line's domain starts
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
    DomainScanner scanner(batch, std::max<std::size_t>(chunk_size, 1));
    const bool drain = IsPipeOrSocket(fd);
    bool text_goes_on = true;
    for (;;) {
      const std::size_t got =
          ReadChunk(fd, scanner.chunk(), scanner.chunk_size(), name);
      if (got == 0) break;
      // After a NUL byte the rest of a pipe is read but not looked at, so
      // that the program writing into it is not cut off.
      if (text_goes_on) text_goes_on = scanner.Scan(got);
      if (!text_goes_on && !drain) break;
    }
    if (text_goes_on) scanner.Finish();
    batch.Flush();
  });
}

}  // namespace core::internal
