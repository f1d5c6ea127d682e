#include "core/internal/collect/stream_collection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/internal/base/helper_thread.h"
#include "core/internal/base/out_of_memory.h"
#include "core/internal/collect/address_collection.h"
#include "core/internal/collect/domain_batch.h"
#include "core/internal/collect/domain_exclusion.h"
#include "core/internal/collect/domain_grouping.h"
#include "core/internal/collect/domain_rule.h"
#include "core/internal/collect/domain_scanner.h"
#include "core/internal/collect/parallel_addresses.h"
#include "core/internal/io/file_io.h"
#include "core/internal/shape/byte_source.h"
#include "core/internal/shape/shaped_text.h"
#include "core/internal/sheet/workbook_text.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {
namespace {

// Scans a stream's chunks in parallel (ParallelScan) as long as what a
// chunk may add cannot fill up the result list; from then on, or when no
// helper starts, in one thread and in line order, so that the list
// refuses what it would refuse in one thread.
class ChunkScanner {
 public:
  ChunkScanner(const DomainExclusion& exclusion, StringListImpl& result,
               const DomainGrouping* grouping, std::size_t chunk_size,
               const ParallelRule& rule)
      : result_(result), one_(exclusion, result, grouping), scanner_(one_) {
    if (chunk_size < rule.least_chunk ||
        !MayAddInParallel(result, chunk_size + 1)) {
      return;
    }
    if (auto team = StartTeamOrNull(rule)) {
      parallel_.emplace(exclusion, result, grouping, std::move(team));
    }
  }

  // Scans [begin, end), which goes on from the previous chunk; false once a
  // NUL byte has ended the text.
  bool Scan(const char* begin, const char* end) {
    // Each line end may end a line with a new domain, and one more line
    // may end at the end of the text.
    const auto most = static_cast<std::size_t>(end - begin) + 1;
    if (parallel_ && !MayAddInParallel(result_, most)) EndParallel();
    if (!parallel_) return scanner_.Scan(begin, end);
    return parallel_->Scan(begin, end);
  }

  std::string_view DomainSoFar(const char* end) const {
    return parallel_ ? parallel_->DomainSoFar(end) : scanner_.DomainSoFar(end);
  }
  void MoveDomainSoFar(const char* moved) {
    if (parallel_) {
      parallel_->MoveDomainSoFar(moved);
    } else {
      scanner_.MoveDomainSoFar(moved);
    }
  }

  // Ends the last line at `text_end` and adds what is left.
  void Finish(const char* text_end) {
    if (parallel_) {
      parallel_->Finish(text_end);
    } else {
      scanner_.Finish(text_end);
    }
  }

  // Adds every domain offered so far.
  void Flush() {
    if (parallel_) EndParallel();
    one_.Flush();
  }

 private:
  // One thread goes on with the unfinished line.
  void EndParallel() {
    scanner_.GoOnFrom(parallel_->domain_start());
    parallel_.reset();
  }

  StringListImpl& result_;
  DomainBatch one_;
  DomainScanner<DomainBatch> scanner_;
  std::optional<ParallelScan> parallel_;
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

// A stream's bytes: its file's, or the rows of the workbook the file
// holds, told apart by its first bytes.
class StreamBytes final : public ByteSource {
 public:
  // Reads the bytes that tell a workbook. Throws Failure for a workbook
  // that cannot be read.
  StreamBytes(NativeFile file, const std::string& name)
      : file_(file), name_(name) {
    start_ = RegularFileSize(file_) ? Position(file_) : std::nullopt;
    // A device such as /dev/zero may never end: its first NUL byte does.
    device_ = !start_ && !ReadOnPastTextEnd(file_);
    char first[kSignatureSize];
    std::size_t got = 0;
    while (got < sizeof first) {
      const std::size_t more =
          ReadChunk(file_, first + got, sizeof first - got, name_);
      if (more == 0) break;
      got += more;
    }
    first_.assign(first, device_ ? EndAtNul(first, got) : got);
    if (BeginsWorkbook(first_)) {
      workbook_ = OpenWorkbook(file_, start_, first_, name_, {});
      first_.clear();
    }
  }

  std::size_t Read(char* into, std::size_t size) override {
    if (first_taken_ < first_.size()) {
      const std::size_t step = std::min(size, first_.size() - first_taken_);
      std::memcpy(into, first_.data() + first_taken_, step);
      first_taken_ += step;
      return step;
    }
    if (workbook_) return workbook_->Read(into, size);
    if (device_ended_) return 0;
    const std::size_t got = ReadChunk(file_, into, size, name_);
    return device_ ? EndAtNul(into, got) : got;
  }

  bool workbook() const { return workbook_ != nullptr; }
  bool regular() const { return start_.has_value(); }

  // The line ends in the first `size` bytes of a regular file's text, read
  // again; nullopt where they cannot be.
  std::optional<std::uint64_t> LineFeedsBefore(std::uint64_t size) const {
    if (!start_ || workbook_) return std::nullopt;
    auto step = std::make_unique<char[]>(kStreamChunk);
    std::uint64_t count = 0;
    for (std::uint64_t at = 0; at < size;) {
      const auto want = static_cast<std::size_t>(
          std::min<std::uint64_t>(kStreamChunk, size - at));
      if (ReadAt(file_, step.get(), want, *start_ + at) !=
          static_cast<std::int64_t>(want)) {
        return std::nullopt;
      }
      count += CountLineFeeds(step.get(), want);
      at += want;
    }
    return count;
  }

  // Whether what follows a NUL byte is read all the same: see
  // ReadOnPastTextEnd(). A workbook's text holds none.
  bool read_on() const { return !workbook_ && ReadOnPastTextEnd(file_); }

 private:
  // The bytes of [into, into + got) before a NUL byte, which ends a
  // device's text.
  std::size_t EndAtNul(const char* into, std::size_t got) {
    const void* nul = std::memchr(into, '\0', got);
    if (nul == nullptr) return got;
    device_ended_ = true;
    return static_cast<std::size_t>(static_cast<const char*>(nul) - into);
  }

  NativeFile file_;
  const std::string& name_;
  std::optional<std::uint64_t> start_;  // of a regular file's text
  std::string first_;  // read to tell a workbook, handed out first
  std::size_t first_taken_ = 0;
  bool device_ = false;
  bool device_ended_ = false;
  std::unique_ptr<WorkbookText> workbook_;
};

// A stream's text: its bytes, inflated, decoded and its records made
// lines as ShapedText does; a workbook's rows as they are.
class StreamText {
 public:
  StreamText(NativeFile file, const std::string& name, bool addresses)
      : bytes_(file, name) {
    // Nothing else reads the stream's bytes meanwhile: its layers may read
    // ahead on helper threads.
    if (!bytes_.workbook()) shaped_.emplace(bytes_, name, addresses, true);
  }

  // Reads the next chunk, as full as the text allows: a pipe hands over a
  // few KiB at a time, and a chunk is worth the threads it wakes only whole.
  // 0 at the end.
  std::size_t ReadChunk(char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
      const std::size_t more = Read(into + got, size - got);
      if (more == 0) break;
      got += more;
    }
    return got;
  }

  bool read_on() const { return bytes_.read_on(); }

  // The line ends in the first `size` bytes of the text, counted again
  // where it is a regular file's bytes as they are; nullopt elsewhere,
  // where the reader counts them as it goes.
  std::optional<std::uint64_t> LineFeedsBefore(std::uint64_t size) const {
    if (!shaped_ || !shaped_->plain()) return std::nullopt;
    return bytes_.LineFeedsBefore(size);
  }
  bool counts_again() const {
    return shaped_ && shaped_->plain() && bytes_.regular();
  }

  // What the text was found to be, with the problems met so far.
  TextNotes Notes() const {
    TextNotes notes = shaped_ ? shaped_->Notes() : TextNotes();
    notes.without_at = read_any_ && !holds_at_;
    notes.binary = binary_;
    return notes;
  }

 private:
  // Reads what the text has next, at most `size` bytes; 0 at the end.
  std::size_t Read(char* into, std::size_t size) {
    const std::size_t got =
        shaped_ ? shaped_->Read(into, size) : bytes_.Read(into, size);
    // The first "@" comes soon in a file of addresses: it is looked for only
    // until found.
    if (!read_any_ && got > 0) binary_ = BeginsBinary(into, got);
    read_any_ = read_any_ || got > 0;
    holds_at_ = holds_at_ || std::memchr(into, '@', got) != nullptr;
    return got;
  }

  StreamBytes bytes_;
  std::optional<ShapedText> shaped_;
  bool read_any_ = false;
  bool holds_at_ = false;
  bool binary_ = false;
};

// Where the rule of lines met the NUL byte that ends a text: the line, from
// 1. A regular file's line ends are counted once a NUL is met, by reading
// it again; other texts count them as they go.
class NulLine {
 public:
  explicit NulLine(const StreamText& text) : text_(text) {}

  // Takes the chunk [begin, end) that the text went on with.
  void Passed(const char* begin, const char* end) {
    if (!text_.counts_again()) {
      line_feeds_ +=
          CountLineFeeds(begin, static_cast<std::size_t>(end - begin));
    }
    offset_ += static_cast<std::uint64_t>(end - begin);
  }

  // The line of the NUL byte in the chunk [begin, end).
  std::uint64_t Of(const char* begin, const char* end) const {
    const auto* nul = static_cast<const char*>(
        std::memchr(begin, '\0', static_cast<std::size_t>(end - begin)));
    const auto in_chunk = static_cast<std::size_t>(nul - begin);
    const std::optional<std::uint64_t> before =
        text_.counts_again() ? text_.LineFeedsBefore(offset_) : line_feeds_;
    return before.value_or(0) + CountLineFeeds(begin, in_chunk) + 1;
  }

 private:
  const StreamText& text_;
  std::uint64_t offset_ = 0;
  std::uint64_t line_feeds_ = 0;
};

}  // namespace

TextNotes CollectFromDescriptor(NativeFile file, const std::string& name,
                                std::string_view exceptions, StringList& result,
                                std::size_t chunk_size,
                                const ParallelRule& rule,
                                const CollectOptions& options) {
  StringListImpl& domains = StringListAccess::Impl(result);
  return ReportingOutOfMemory([&] {
    domains.IndexLoadedLines();
    const MergeOnExit merge(domains);
    const DomainExclusion exclusion(exceptions, options, domains);
    const RecordOnExit record(exclusion, domains);
    const DomainGrouping grouping(exclusion, options);
    const DomainGrouping* const grouped = grouping.IfGrouping();
    const DomainExclusion& sifted = grouping.SieveExclusion();
    StreamText text(file, name, options.addresses);
    StreamBuffer buffer(std::max<std::size_t>(chunk_size, 1));
    if (options.addresses) {
      const std::size_t size = buffer.chunk_size();
      AddressPieces chunks(sifted, grouped, domains, size,
                           size >= rule.least_chunk, rule);
      while (const std::size_t got =
                 text.ReadChunk(buffer.chunk(), buffer.chunk_size())) {
        chunks.Scan(buffer.chunk(), buffer.chunk() + got);
      }
      chunks.Finish();
      return text.Notes();
    }
    ChunkScanner scanner(sifted, domains, grouped, buffer.chunk_size(), rule);
    std::optional<std::uint64_t> nul_line;
    NulLine line_of_nul(text);
    for (;;) {
      const std::size_t got =
          text.ReadChunk(buffer.chunk(), buffer.chunk_size());
      if (got == 0) break;
      const char* chunk = buffer.chunk();
      if (!nul_line) {
        if (scanner.Scan(chunk, chunk + got)) {
          buffer.KeepDomainSoFar(scanner, got);
          line_of_nul.Passed(chunk, chunk + got);
        } else {
          nul_line = line_of_nul.Of(chunk, chunk + got);
        }
      }
      if (nul_line && !text.read_on()) break;
    }
    if (!nul_line) scanner.Finish(buffer.chunk());
    scanner.Flush();
    TextNotes notes = text.Notes();
    notes.nul_line = nul_line;
    return notes;
  });
}

}  // namespace core::internal
