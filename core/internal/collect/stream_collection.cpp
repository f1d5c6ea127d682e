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
#include "core/internal/base/utf16_text.h"
#include "core/internal/collect/address_collection.h"
#include "core/internal/collect/domain_batch.h"
#include "core/internal/collect/domain_exclusion.h"
#include "core/internal/collect/domain_grouping.h"
#include "core/internal/collect/domain_rule.h"
#include "core/internal/collect/domain_scanner.h"
#include "core/internal/io/file_io.h"
#include "core/internal/sheet/workbook_text.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {
namespace {

// Scans a stream's chunks in two threads (TwoThreadScan) as long as what a
// chunk may add cannot fill up the result list; from then on, or when no
// second thread starts, in one thread and in line order, so that the list
// refuses what it would refuse in one thread.
class ChunkScanner {
 public:
  ChunkScanner(const DomainExclusion& exclusion, StringListImpl& result,
               const DomainGrouping* grouping, std::size_t chunk_size,
               const TwoThreadRule& rule)
      : result_(result), one_(exclusion, result, grouping), scanner_(one_) {
    if (chunk_size < rule.least_chunk ||
        !MayAddInTwoThreads(result, chunk_size + 1)) {
      return;
    }
    if (auto helper = StartHelperOrNull(rule.start_helper)) {
      two_.emplace(exclusion, result, grouping, std::move(helper));
    }
  }

  // Scans [begin, end), which goes on from the previous chunk; false once a
  // NUL byte has ended the text.
  bool Scan(const char* begin, const char* end) {
    // Each line end may end a line with a new domain, and one more line
    // may end at the end of the text.
    const auto most = static_cast<std::size_t>(end - begin) + 1;
    if (two_ && !MayAddInTwoThreads(result_, most)) EndTwoThreads();
    if (!two_) return scanner_.Scan(begin, end);
    const bool goes_on = two_->Scan(begin, end);
    two_->ListAdded();  // counts them for the next MayAddInTwoThreads()
    return goes_on;
  }

  std::string_view DomainSoFar(const char* end) const {
    return two_ ? two_->DomainSoFar(end) : scanner_.DomainSoFar(end);
  }
  void MoveDomainSoFar(const char* moved) {
    if (two_) {
      two_->MoveDomainSoFar(moved);
    } else {
      scanner_.MoveDomainSoFar(moved);
    }
  }

  // Ends the last line at `text_end` and adds what is left.
  void Finish(const char* text_end) {
    if (two_) {
      two_->Finish(text_end);
    } else {
      scanner_.Finish(text_end);
    }
  }

  // Adds every domain offered so far.
  void Flush() {
    if (two_) EndTwoThreads();
    one_.Flush();
  }

 private:
  // One thread goes on with the unfinished line.
  void EndTwoThreads() {
    scanner_.GoOnFrom(two_->domain_start());
    two_.reset();
  }

  StringListImpl& result_;
  DomainBatch one_;
  DomainScanner<DomainBatch> scanner_;
  std::optional<TwoThreadScan> two_;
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

// A stream's text: the bytes of its file, or the rows of the workbook the
// file holds, told apart by its first bytes.
class StreamText {
 public:
  StreamText(NativeFile file, const std::string& name)
      : file_(file), name_(name) {}

  // Reads the first chunk: at least the bytes that tell a byte-order mark
  // or a workbook, where the text has them, although a pipe may give fewer
  // first. Throws Failure for a workbook that cannot be read.
  std::size_t ReadFirst(char* into, std::size_t size) {
    const std::optional<std::uint64_t> start =
        RegularFileSize(file_) ? Position(file_) : std::nullopt;
    std::size_t got = 0;
    while (got < std::min(size, kSignatureSize)) {
      const std::size_t more = ReadChunk(file_, into + got, size - got, name_);
      if (more == 0) break;
      got += more;
    }
    // A chunk smaller than a signature: the bytes beyond it are read ahead.
    std::string ahead;
    while (got == size && got + ahead.size() < kSignatureSize) {
      char more[kSignatureSize];
      const std::size_t read =
          ReadChunk(file_, more, kSignatureSize - got - ahead.size(), name_);
      if (read == 0) break;
      ahead.append(more, read);
    }
    const std::string head =
        std::string(into, std::min(got, kSignatureSize)) + ahead;
    if (!BeginsWorkbook(head)) {
      ahead_ = std::move(ahead);
      return got;
    }
    workbook_ =
        OpenWorkbook(file_, start, std::string(into, got) + ahead, name_, {});
    return workbook_->Read(into, size);
  }

  // Reads the next chunk; 0 at the end.
  std::size_t Read(char* into, std::size_t size) {
    if (ahead_taken_ < ahead_.size()) {
      const std::size_t step = std::min(size, ahead_.size() - ahead_taken_);
      std::memcpy(into, ahead_.data() + ahead_taken_, step);
      ahead_taken_ += step;
      return step;
    }
    return workbook_ ? workbook_->Read(into, size)
                     : ReadChunk(file_, into, size, name_);
  }

  // Whether what follows a NUL byte is read all the same: see
  // ReadOnPastTextEnd(). A workbook's text holds none.
  bool read_on() const { return !workbook_ && ReadOnPastTextEnd(file_); }

 private:
  NativeFile file_;
  const std::string& name_;
  std::string ahead_;  // read with the first chunk, handed out next
  std::size_t ahead_taken_ = 0;
  std::unique_ptr<WorkbookText> workbook_;
};

// Collects in address mode, in two steps a chunk: a helper thread finds
// the addresses of one chunk while this thread reads the next and sifts
// what the last one gave, so that both steps keep line order. A text that
// starts with a UTF-16 byte-order mark is read as UTF-16.
class AddressChunks {
 public:
  AddressChunks(StreamText& text, const DomainExclusion& exclusion,
                const DomainGrouping* grouping, StringListImpl& result,
                std::size_t chunk_size);

  // Collects to the end of the file; returns whether it was UTF-16.
  bool Run();

 private:
  // A chunk and the domains found in it; two take turns.
  struct Slot {
    explicit Slot(const DomainGrouping* grouping) : found(grouping) {}
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string decoded;
    FoundDomains found;
  };

  // Reads the first chunk and takes away a byte-order mark.
  void ReadFirst(Slot& slot);
  // Finds the addresses of the chunk in `slot`; false once a NUL byte has
  // ended the text.
  bool Find(Slot& slot);
  // Ends the text after the last chunk: the last line's addresses, into
  // `slot`; false when a NUL byte came first.
  bool Finish(Slot& slot);
  void Sift(Slot& slot) { sieve_.Sift(slot.found.Candidates()); }

  StreamText& text_;
  const std::size_t chunk_size_;
  DomainSieve sieve_;
  Slot slots_[2];
  AddressStream stream_;
  std::optional<Utf16ToUtf8> utf16_;
};

AddressChunks::AddressChunks(StreamText& text, const DomainExclusion& exclusion,
                             const DomainGrouping* grouping,
                             StringListImpl& result, std::size_t chunk_size)
    : text_(text),
      chunk_size_(chunk_size),
      sieve_(exclusion, result, DomainSieve::Adding::kAppend),
      slots_{Slot(grouping), Slot(grouping)} {
  for (Slot& slot : slots_) {
    // Room for a whole byte-order mark, however small the chunks.
    slot.bytes = std::make_unique<char[]>(std::max<std::size_t>(chunk_size, 2));
  }
}

void AddressChunks::ReadFirst(Slot& slot) {
  slot.size =
      text_.ReadFirst(slot.bytes.get(), std::max<std::size_t>(chunk_size_, 2));
  const Utf16Mark mark = Utf16MarkOf({slot.bytes.get(), slot.size});
  if (mark == Utf16Mark::kNone) return;
  utf16_.emplace(mark == Utf16Mark::kBigEndian);
  std::memmove(slot.bytes.get(), slot.bytes.get() + 2, slot.size - 2);
  slot.size -= 2;
  // Only an empty chunk means the end.
  if (slot.size == 0) {
    slot.size = text_.Read(slot.bytes.get(), chunk_size_);
  }
}

bool AddressChunks::Find(Slot& slot) {
  slot.found.Clear();
  stream_.SendTo(slot.found);
  if (!utf16_) {
    return stream_.Scan(slot.bytes.get(), slot.bytes.get() + slot.size);
  }
  slot.decoded.clear();
  utf16_->Convert(slot.bytes.get(), slot.bytes.get() + slot.size, slot.decoded);
  return stream_.Scan(slot.decoded.data(),
                      slot.decoded.data() + slot.decoded.size());
}

bool AddressChunks::Finish(Slot& slot) {
  slot.found.Clear();
  stream_.SendTo(slot.found);
  if (utf16_) {
    slot.decoded.clear();
    utf16_->Finish(slot.decoded);
    if (!stream_.Scan(slot.decoded.data(),
                      slot.decoded.data() + slot.decoded.size())) {
      return false;
    }
  }
  stream_.Finish();
  return true;
}

bool AddressChunks::Run() {
  Slot* now = &slots_[0];
  Slot* last = &slots_[1];
  ReadFirst(*now);
  const bool utf16 = utf16_.has_value();
  const bool read_on = text_.read_on();
  bool text_goes_on = true;
  bool last_unsifted = false;
  // Declared after all that its jobs use: it waits for a job as it goes.
  const std::unique_ptr<HelperThread> helper = StartHelperOrNull();
  while (now->size > 0) {
    const bool finding = text_goes_on;
    if (finding && helper) {
      helper->Run([this, now, &text_goes_on] { text_goes_on = Find(*now); });
    } else if (finding) {
      text_goes_on = Find(*now);
    }
    if (last_unsifted) Sift(*last);
    const std::size_t next = text_.Read(last->bytes.get(), chunk_size_);
    if (finding && helper) helper->Wait();
    std::swap(now, last);
    now->size = next;
    last_unsifted = finding;
    // A pipe's writer is not cut off; a file need not be read on.
    if (!text_goes_on && !read_on) break;
  }
  if (last_unsifted) Sift(*last);
  if (text_goes_on && Finish(*now)) Sift(*now);
  return utf16;
}

}  // namespace

bool CollectFromDescriptor(NativeFile file, const std::string& name,
                           std::string_view exceptions, StringList& result,
                           std::size_t chunk_size, const TwoThreadRule& rule,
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
    StreamText text(file, name);
    if (options.addresses) {
      AddressChunks chunks(text, sifted, grouped, domains,
                           std::max<std::size_t>(chunk_size, 1));
      return chunks.Run();
    }
    StreamBuffer buffer(std::max<std::size_t>(chunk_size, 1));
    ChunkScanner scanner(sifted, domains, grouped, buffer.chunk_size(), rule);
    bool text_goes_on = true;
    bool utf16 = false;
    for (bool first = true;; first = false) {
      const std::size_t got =
          first ? text.ReadFirst(buffer.chunk(), buffer.chunk_size())
                : text.Read(buffer.chunk(), buffer.chunk_size());
      if (got == 0) break;
      if (first) {
        utf16 = Utf16MarkOf({buffer.chunk(), got}) != Utf16Mark::kNone;
      }
      if (text_goes_on) {
        text_goes_on = scanner.Scan(buffer.chunk(), buffer.chunk() + got);
        if (text_goes_on) buffer.KeepDomainSoFar(scanner, got);
      }
      if (!text_goes_on && !text.read_on()) break;
    }
    if (text_goes_on) scanner.Finish(buffer.chunk());
    scanner.Flush();
    return utf16;
  });
}

}  // namespace core::internal
