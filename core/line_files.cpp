#include "core/line_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/internal/base/byte_block.h"
#include "core/internal/base/byte_scan.h"
#include "core/internal/base/helper_thread.h"
#include "core/internal/base/out_of_memory.h"
#include "core/internal/base/prefetch.h"
#include "core/internal/base/utf16_text.h"
#include "core/internal/base/utf8.h"
#include "core/internal/base/windows_1252.h"
#include "core/internal/io/file_io.h"
#include "core/internal/io/file_replace.h"
#include "core/internal/io/save_signals.h"
#include "core/internal/io/unique_file.h"
#include "core/internal/shape/byte_source.h"
#include "core/internal/shape/shaped_text.h"
#include "core/internal/sheet/workbook_text.h"
#include "core/internal/store/line_splitting.h"
#include "core/internal/store/string_list_impl.h"

namespace core {
namespace {

using internal::ByteBlock;
using internal::StringListImpl;

constexpr std::size_t kReadAhead = std::size_t{64} << 10;
// Big reads in steps, so that progress is told and a stop is heard.
constexpr std::size_t kReadChunk = std::size_t{64} << 20;
// From this size on, a file is read in parts at once.
constexpr std::size_t kPartsFrom = std::size_t{16} << 20;
// More threads than this read no faster.
constexpr int kMostReadParts = 8;
// Parts are read in steps this large: large enough that a disk reading
// several parts at once mostly reads on, small enough that the first part
// tells progress and hears a stop often, on a slow share too.
constexpr std::size_t kPartStep = std::size_t{8} << 20;
constexpr std::size_t kEntriesAhead = 8;

struct FileBytes {
  ByteBlock block;
  std::size_t size = 0;
  // Whether NUL bytes belong to the text, as in address mode, rather than
  // end it.
  bool keep_nul = false;
  bool cut_at_nul = false;  // a NUL byte ended the text
};

// Appends `got` bytes, read into `from`, to `bytes`, growing its block when
// `from` lies outside it; keeps only what comes before a NUL byte, which
// ends the text, unless NUL bytes are kept. Returns whether the text has
// ended.
bool TakeRead(FileBytes& bytes, const char* from, std::size_t got) {
  ByteBlock& block = bytes.block;
  if (from != block.data() + bytes.size) {
    ByteBlock larger(block.capacity() * 2 + got);
    if (bytes.size > 0) std::memcpy(larger.data(), block.data(), bytes.size);
    std::memcpy(larger.data() + bytes.size, from, got);
    block = std::move(larger);
  }
  const char* start = block.data() + bytes.size;
  if (bytes.keep_nul || bytes.cut_at_nul) {
    if (bytes.keep_nul) bytes.size += got;
    return false;
  }
  const auto* nul = static_cast<const char*>(std::memchr(start, '\0', got));
  bytes.size += nul != nullptr ? static_cast<std::size_t>(nul - start) : got;
  bytes.cut_at_nul = nul != nullptr;
  return bytes.cut_at_nul;
}

// Reads the `size` bytes at `offset` of a regular file into `into` in
// parts, one per thread that starts, so that the system fills the fresh
// pages of all parts at once. Tells `progress` the bytes read after each
// step of the first part. False when the file ends sooner by now, a read
// fails or no helper starts; the caller then reads as usual. Throws
// Cancelled.
bool ReadInParts(NativeFile file, char* into, std::size_t size,
                 std::uint64_t offset, const Progress& progress) {
  internal::HelperTeam team(internal::ThreadsToUse(kMostReadParts) - 1);
  const auto parts = static_cast<std::size_t>(team.size());
  if (parts < 2) return false;
  std::atomic<bool> stop{false};
  std::vector<std::atomic<std::size_t>> done(parts);
  std::vector<char> whole(parts, 0);
  bool cancelled = false;
  // Later parts through handles of their own where the system would make
  // threads' reads of one handle wait for each other.
  std::vector<internal::UniqueFile> again(parts);
  std::vector<NativeFile> files(parts, file);
  for (std::size_t p = 1; p < parts; ++p) {
    again[p] = internal::OpenAgainForReading(file);
    if (again[p].valid()) files[p] = again[p].get();
  }
  const auto done_so_far = [&] {
    std::size_t sum = 0;
    for (const std::atomic<std::size_t>& part : done) sum += part.load();
    return sum;
  };
  // Reads part `p` a step at a time.
  const auto read_part = [&](std::size_t p) {
    const std::size_t begin = size / parts * p;
    const std::size_t end = p + 1 == parts ? size : size / parts * (p + 1);
    for (std::size_t at = begin; at < end && !stop.load(); at += kPartStep) {
      const std::size_t step = std::min(kPartStep, end - at);
      if (internal::ReadAt(files[p], into + at, step, offset + at) !=
          static_cast<std::int64_t>(step)) {
        stop = true;
        return;
      }
      done[p] += step;
      if (p == 0 && progress && !progress(done_so_far(), size)) {
        cancelled = true;
        stop = true;
      }
    }
    whole[p] = !stop.load();
  };
  team.RunAll([&](int member) {
    try {
      read_part(static_cast<std::size_t>(member));
    } catch (...) {
      stop = true;  // what `progress` threw
      throw;
    }
  });
  if (cancelled) throw Cancelled();
  return std::all_of(whole.begin(), whole.end(), [](char w) { return w; });
}

// Reads everything from `file` into one block, up to a NUL byte unless
// `keep_nul`; what comes after it is not kept (see ReadOnPastTextEnd()). A
// read error reports the file as not openable rather than handing on a
// part of it.
FileBytes ReadToEnd(NativeFile file, const std::string& file_name,
                    const Progress& progress, bool keep_nul) {
  const std::optional<std::uint64_t> sized = internal::RegularFileSize(file);
  const bool read_on = internal::ReadOnPastTextEnd(file);
  const std::uint64_t total = sized.value_or(0);
  FileBytes bytes{
      ByteBlock(sized ? static_cast<std::size_t>(*sized) : kReadAhead), 0,
      keep_nul};
  char probe[kReadAhead];  // tells the end of a full block from more data
  std::uint64_t done = 0;
  if (progress && !progress(done, total)) throw Cancelled();
  const std::optional<std::uint64_t> start =
      sized ? internal::Position(file) : std::nullopt;
  if (start && total >= kPartsFrom + *start) {
    const auto size = static_cast<std::size_t>(total - *start);
    const bool whole =
        ReadInParts(file, bytes.block.data(), size, *start, progress);
    if (whole) {
      done = size;
      if (TakeRead(bytes, bytes.block.data(), size)) return bytes;
    }
    // Bytes that a writer has added since are read as usual, and so is the
    // file that has shrunk.
    if (!internal::SetPosition(file, whole ? *start + size : *start)) {
      throw Failure::CannotOpen(file_name);
    }
  }
  internal::KeepWaiting keep_waiting;
  if (progress) keep_waiting = [&] { return progress(done, total); };
  bool text_ended = false;
  for (;;) {
    if (progress && !progress(done, total)) throw Cancelled();
    const std::size_t room = bytes.block.capacity() - bytes.size;
    const bool into_block = !text_ended && room > 0;
    char* into = into_block ? bytes.block.data() + bytes.size : probe;
    const std::int64_t got = internal::ReadSome(
        file, into, std::min(into_block ? room : sizeof probe, kReadChunk),
        keep_waiting);
    if (got < 0) throw Failure::CannotOpen(file_name);
    if (got == 0) return bytes;
    done += static_cast<std::uint64_t>(got);
    if (!text_ended) {
      text_ended = TakeRead(bytes, into, static_cast<std::size_t>(got));
      if (text_ended && !read_on) return bytes;
    }
  }
}

// The lines of a list, as they are.
class ListLines final : public LineSource {
 public:
  explicit ListLines(const StringListImpl& list) : list_(list) {}
  std::size_t Count() const override { return list_.Count(); }
  std::string_view Line(std::size_t index, std::string&) const override {
    // Entries of a sorted list lie scattered in memory.
    if (index + kEntriesAhead < list_.Count()) {
      internal::Prefetch(list_[index + kEntriesAhead].data());
    }
    return list_[index];
  }
  // From the table of entries alone: their bytes are not touched.
  std::size_t LineSize(std::size_t index, std::string&) const override {
    return list_[index].size();
  }

 private:
  const StringListImpl& list_;
};

// A block of lines, each followed by CR LF, formatted on a helper thread.
class FormattedBlock {
 public:
  static constexpr std::size_t kBytes = std::size_t{64} << 10;

  // Throws std::bad_alloc.
  FormattedBlock() : bytes_(std::make_unique_for_overwrite<char[]>(kBytes)) {}

  // Formats lines [begin, end) of `lines` as far as they fit.
  template <typename Lines>
  void Format(const Lines& lines, std::size_t begin, std::size_t end) {
    std::string scratch;
    used_ = 0;
    for (rest_ = begin; rest_ < end; ++rest_) {
      const std::string_view line = lines.Line(rest_, scratch);
      if (used_ + line.size() + 2 > kBytes) break;
      if (!line.empty()) {
        std::memcpy(bytes_.get() + used_, line.data(), line.size());
      }
      used_ += line.size();
      bytes_[used_++] = '\r';
      bytes_[used_++] = '\n';
    }
    end_ = end;
  }

  std::string_view bytes() const { return {bytes_.get(), used_}; }
  // The lines that did not fit: [rest_begin(), rest_end()).
  std::size_t rest_begin() const { return rest_; }
  std::size_t rest_end() const { return end_; }
  char* storage() { return bytes_.get(); }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t used_ = 0;
  std::size_t rest_ = 0;
  std::size_t end_ = 0;
};

// Writes lines, each followed by CR LF, through one reused buffer, so that a
// long list is never copied whole. `Lines` is a LineSource; a list's own
// (ListLines) is called directly. A long list's entries lie scattered in
// memory, and reading them is what takes the time: its lines are formatted
// in blocks on helper threads, a round of blocks at a time, while this
// thread writes the round before and plans the one after.
template <typename Lines>
class LineWriter {
 public:
  // Throws std::bad_alloc.
  LineWriter(const Lines& lines, internal::KeepWaiting keep_waiting)
      : lines_(lines), keep_waiting_(std::move(keep_waiting)) {
    if constexpr (std::is_same_v<Lines, ListLines>) {
      if (lines.Count() >= kFormatInParallelFrom) {
        blocks_.resize(2 * static_cast<std::size_t>(
                               internal::ThreadsToUse(kMostThreads) - 1));
      }
    }
    if (blocks_.empty()) buffer_ = std::make_unique<char[]>(kBufferSize);
  }

  // The bytes written: every line and its CR LF.
  std::size_t Size() const {
    std::size_t size = 0;
    std::string scratch;
    for (std::size_t i = 0; i < lines_.Count(); ++i) {
      size += lines_.LineSize(i, scratch) + 2;
    }
    return size;
  }

  // Writes them all to `file`; false, with the system's error set, when
  // the system refuses. Throws Cancelled.
  bool WriteTo(NativeFile file) const {
    if (blocks_.empty()) {
      return WriteLines(file, 0, lines_.Count(), buffer_.get(), kBufferSize);
    }
    internal::HelperTeam team(static_cast<int>(blocks_.size() / 2));
    if (team.size() >= 2) return WriteInBlocks(file, team);
    return WriteLines(file, 0, lines_.Count(), blocks_[0].storage(),
                      FormattedBlock::kBytes);
  }

 private:
  static constexpr std::size_t kFormatInParallelFrom = std::size_t{1} << 16;
  static constexpr int kMostThreads = 8;
  static constexpr std::size_t kMostHelpers = kMostThreads - 1;

  // Where a write in blocks is. In round r, helper h formats lines
  // [begins[r % 2][h], ends[r % 2][h]) into blocks_[(r % 2) * helpers + h],
  // which hold them unless one line alone is too long for a block.
  struct Rounds {
    NativeFile file;
    std::size_t helpers;
    std::size_t round = 0;
    std::size_t planned = 0;  // the lines in blocks so far
    bool written = true;
    std::size_t begins[2][kMostHelpers] = {};
    std::size_t ends[2][kMostHelpers] = {};
  };

  bool WriteInBlocks(NativeFile file, internal::HelperTeam& team) const {
    Rounds rounds{file, static_cast<std::size_t>(team.size() - 1)};
    PlanRound(rounds, 0);
    for (; rounds.written; ++rounds.round) {
      const std::size_t set = rounds.round % 2;
      const bool formats = rounds.begins[set][0] < rounds.ends[set][0];
      team.RunAll([this, &rounds](int member) {
        if (member == 0) {
          if (rounds.round > 0) rounds.written = WriteRound(rounds);
          PlanRound(rounds, (rounds.round + 1) % 2);
        } else {
          FormatBlock(rounds, static_cast<std::size_t>(member - 1));
        }
      });
      if (!formats) break;  // that round only wrote the one before
    }
    return rounds.written;
  }

  // Gives each helper's block of the rounds of parity `set` the next lines
  // that fit in it, from their sizes alone.
  void PlanRound(Rounds& rounds, std::size_t set) const {
    std::string scratch;
    for (std::size_t h = 0; h < rounds.helpers; ++h) {
      rounds.begins[set][h] = rounds.planned;
      std::size_t bytes = 0;
      while (rounds.planned < lines_.Count()) {
        const std::size_t size = lines_.LineSize(rounds.planned, scratch) + 2;
        if (bytes + size > FormattedBlock::kBytes &&
            rounds.planned > rounds.begins[set][h]) {
          break;
        }
        bytes += size;
        ++rounds.planned;
      }
      rounds.ends[set][h] = rounds.planned;
    }
  }

  void FormatBlock(const Rounds& rounds, std::size_t helper) const {
    const std::size_t set = rounds.round % 2;
    const std::size_t begin = rounds.begins[set][helper];
    const std::size_t end = rounds.ends[set][helper];
    if (begin < end) {
      blocks_[set * rounds.helpers + helper].Format(lines_, begin, end);
    }
  }

  // Writes the blocks of the round before.
  bool WriteRound(const Rounds& rounds) const {
    const std::size_t set = (rounds.round - 1) % 2;
    std::string scratch;
    for (std::size_t h = 0; h < rounds.helpers; ++h) {
      if (rounds.begins[set][h] == rounds.ends[set][h]) break;
      const FormattedBlock& block = blocks_[set * rounds.helpers + h];
      if (!Write(rounds.file, block.bytes())) return false;
      // A line too long for a block goes out as it is.
      for (std::size_t i = block.rest_begin(); i < block.rest_end(); ++i) {
        if (!Write(rounds.file, lines_.Line(i, scratch)) ||
            !Write(rounds.file, "\r\n")) {
          return false;
        }
      }
    }
    return true;
  }

  // Writes lines [begin, end) through `buffer`, `capacity` bytes.
  bool WriteLines(NativeFile file, std::size_t begin, std::size_t end,
                  char* buffer, std::size_t capacity) const {
    std::size_t used = 0;
    std::string scratch;
    for (std::size_t i = begin; i < end; ++i) {
      const std::string_view line = lines_.Line(i, scratch);
      if (used + line.size() + 2 > capacity) {
        if (!Write(file, std::string_view(buffer, used))) return false;
        used = 0;
      }
      if (line.size() + 2 > capacity) {
        if (!Write(file, line) || !Write(file, "\r\n")) return false;
        continue;
      }
      if (!line.empty()) std::memcpy(buffer + used, line.data(), line.size());
      used += line.size();
      buffer[used++] = '\r';
      buffer[used++] = '\n';
    }
    return Write(file, std::string_view(buffer, used));
  }

  // Writes `bytes`, and every kBufferSize bytes starts putting them on the
  // disk, so that the flush at the end of a save has less left to wait for.
  bool Write(NativeFile file, std::string_view bytes) const {
    if (!internal::WriteAll(file, bytes, keep_waiting_)) return false;
    not_written_out_ += bytes.size();
    if (not_written_out_ >= kBufferSize) {
      internal::StartWritingOut(file);
      not_written_out_ = 0;
    }
    return true;
  }

  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  const Lines& lines_;
  internal::KeepWaiting keep_waiting_;
  std::unique_ptr<char[]> buffer_;
  // Two rounds of blocks, for a long list's lines.
  mutable std::vector<FormattedBlock> blocks_;
  mutable std::size_t not_written_out_ = 0;
};

// Saves `lines` as SaveLinesToFile() does.
template <typename Lines>
void SaveLines(const Lines& lines, const std::string& file_name,
               const Progress& progress) {
  internal::KeepWaiting keep_waiting;
  if (progress) keep_waiting = [&progress] { return progress(0, 0); };
  if (const auto folder = internal::MissingFolderOf(file_name)) {
    throw Failure::CannotCreate(file_name, Failure::MissingFolder(*folder));
  }
  const LineWriter<Lines> writer = internal::ReportingOutOfMemory(
      [&] { return LineWriter<Lines>(lines, keep_waiting); });
  internal::ReplaceFileContents(
      file_name,
      internal::FileContent{writer.Size(), [&writer](NativeFile file) {
                              return writer.WriteTo(file);
                            }});
}

// Replaces the entries of `list` by the lines of `bytes`; a NUL byte kept
// in them ends a line. Throws std::bad_alloc.
void TakeLines(StringList& list, FileBytes bytes) {
  char* const end = bytes.block.data() + bytes.size;
  for (char* nul = bytes.block.data();
       bytes.keep_nul && nul != end &&
       (nul = static_cast<char*>(std::memchr(nul, '\0', end - nul)));) {
    *nul = '\n';
  }
  internal::LineTable lines(std::string_view(bytes.block.data(), bytes.size));
  internal::StringListAccess::Impl(list).Assign(std::move(bytes.block),
                                                std::move(lines));
}

// The workbook that the regular file `file` holds from where it stands, or
// nullptr, with `file` where it stood, when it holds text.
std::unique_ptr<internal::WorkbookText> WorkbookIn(NativeFile file,
                                                   const std::string& name) {
  const std::optional<std::uint64_t> start =
      internal::RegularFileSize(file) ? internal::Position(file) : std::nullopt;
  if (!start) return nullptr;
  char first[internal::kSignatureSize];
  const std::int64_t got = internal::ReadAt(file, first, sizeof first, *start);
  if (!internal::SetPosition(file, *start)) throw Failure::CannotOpen(name);
  const std::string_view begins(first,
                                got > 0 ? static_cast<std::size_t>(got) : 0);
  if (!internal::BeginsWorkbook(begins)) return nullptr;
  return internal::OpenWorkbook(file, start, begins, name, {});
}

// The rows of `workbook`, as text, telling `progress` the bytes of its file
// read.
FileBytes ReadWorkbook(internal::WorkbookText& workbook,
                       const Progress& progress) {
  FileBytes bytes{ByteBlock(kReadAhead), 0};
  for (;;) {
    if (progress && !progress(workbook.done(), workbook.total())) {
      throw Cancelled();
    }
    if (bytes.size == bytes.block.capacity()) {
      ByteBlock larger(bytes.block.capacity() * 2);
      std::memcpy(larger.data(), bytes.block.data(), bytes.size);
      bytes.block = std::move(larger);
    }
    const std::size_t got = workbook.Read(
        bytes.block.data() + bytes.size,
        std::min(bytes.block.capacity() - bytes.size, kReadChunk));
    if (got == 0) break;
    bytes.size += got;
  }
  // The parts not read, such as styles and pictures, count as done.
  if (progress && !progress(workbook.total(), workbook.total())) {
    throw Cancelled();
  }
  return bytes;
}

// A file's bytes, counted for progress.
class FileSource final : public internal::ByteSource {
 public:
  FileSource(NativeFile file, const std::string& name,
             internal::KeepWaiting keep_waiting)
      : file_(file), name_(name), keep_waiting_(std::move(keep_waiting)) {}

  std::size_t Read(char* into, std::size_t size) override {
    const std::int64_t got = internal::ReadSome(
        file_, into, std::min(size, kReadChunk), keep_waiting_);
    if (got < 0) throw Failure::CannotOpen(name_);
    done_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }
  std::uint64_t done() const { return done_; }

 private:
  NativeFile file_;
  const std::string& name_;
  internal::KeepWaiting keep_waiting_;
  std::uint64_t done_ = 0;
};

// The whole text of `shaped`, telling `progress` the bytes of `file` read
// of `total`; a NUL byte that ends the text ends the reading unless
// `read_on`.
FileBytes ReadShaped(internal::ShapedText& shaped, const FileSource& file,
                     std::uint64_t total, const Progress& progress,
                     bool keep_nul, bool read_on) {
  FileBytes bytes{ByteBlock(kReadAhead), 0, keep_nul};
  for (;;) {
    if (progress && !progress(file.done(), total)) throw Cancelled();
    if (bytes.size == bytes.block.capacity()) {
      ByteBlock larger(bytes.block.capacity() * 2);
      std::memcpy(larger.data(), bytes.block.data(), bytes.size);
      bytes.block = std::move(larger);
    }
    char* into = bytes.block.data() + bytes.size;
    const std::size_t got = shaped.Read(
        into, std::min(bytes.block.capacity() - bytes.size, kReadChunk));
    if (got == 0 || (TakeRead(bytes, into, got) && !read_on)) return bytes;
  }
}

// Reads `file` into `list`, as LoadLinesFromFile() says.
TextNotes LoadLines(StringList& list, NativeFile file, const std::string& name,
                    const Progress& progress, bool addresses) {
  return internal::ReportingOutOfMemory([&] {
    if (const auto workbook = WorkbookIn(file, name)) {
      TakeLines(list, ReadWorkbook(*workbook, progress));
      return TextNotes();
    }
    const std::optional<std::uint64_t> size = internal::RegularFileSize(file);
    const std::optional<std::uint64_t> start =
        size ? internal::Position(file) : std::nullopt;
    internal::KeepWaiting keep_waiting;
    if (progress) keep_waiting = [&] { return progress(0, 0); };
    FileSource source(file, name, keep_waiting);
    internal::ShapedText shaped(source, name, addresses);
    FileBytes bytes;
    if (shaped.plain() && start) {
      // Plain text of a regular file is read the fastest way, from its
      // start again.
      if (!internal::SetPosition(file, *start)) throw Failure::CannotOpen(name);
      bytes = ReadToEnd(file, name, progress, addresses);
    } else {
      // A device such as /dev/zero may never end: its first NUL byte does.
      const bool device = !size && !internal::ReadOnPastTextEnd(file);
      bytes = ReadShaped(shaped, source, size.value_or(0), progress,
                         addresses && !device, !device);
      if (progress && !progress(size.value_or(0), size.value_or(0))) {
        throw Cancelled();
      }
    }
    TextNotes notes = shaped.Notes();
    if (bytes.cut_at_nul) {
      notes.nul_line =
          1 + internal::CountLineFeeds(bytes.block.data(), bytes.size);
    }
    notes.binary = bytes.cut_at_nul
                       ? bytes.size < internal::kBinaryProbeSize
                       : internal::BeginsBinary(bytes.block.data(), bytes.size);
    TakeLines(list, std::move(bytes));
    return notes;
  });
}

}  // namespace

void LoadLinesFromFile(StringList& list, const std::string& file_name) {
  LoadLinesFromFile(list, file_name, Progress());
}

void LoadLinesFromFile(StringList& list, const std::string& file_name,
                       const Progress& progress) {
  LoadLinesFromFile(list, file_name, progress, false);
}

TextNotes LoadLinesFromFile(StringList& list, const std::string& file_name,
                            const Progress& progress, bool addresses) {
  const internal::UniqueFile file = internal::OpenToRead(file_name);
  return LoadLines(list, file.get(), file_name, progress, addresses);
}

void LoadLinesFromText(StringList& list, std::string_view text) {
  internal::ReportingOutOfMemory([&] {
    FileBytes bytes{ByteBlock(text.size()), 0};
    if (!text.empty()) {
      std::memcpy(bytes.block.data(), text.data(), text.size());
      TakeRead(bytes, bytes.block.data(), text.size());  // cuts at a NUL
    }
    TakeLines(list, std::move(bytes));
  });
}

void LoadLinesFromDescriptor(StringList& list, NativeFile file,
                             const std::string& name) {
  LoadLines(list, file, name, Progress(), false);
}

std::string ReadTextFile(const std::string& file_name) {
  return internal::ReportingOutOfMemory([&] {
    const internal::UniqueFile file = internal::OpenToRead(file_name);
    std::optional<std::string> content = internal::ReadRest(file.get());
    if (!content) throw Failure::CannotOpen(file_name);
    const std::string_view first =
        std::string_view(*content).substr(0, internal::kShapeSignatureSize);
    const internal::Utf16Mark mark = internal::Utf16MarkOf(first);
    bool big_endian = mark == internal::Utf16Mark::kBigEndian;
    if (mark != internal::Utf16Mark::kNone ||
        internal::LooksLikeUtf16(first, &big_endian)) {
      std::string text;
      internal::Utf16ToUtf8 decode(big_endian);
      const std::size_t skip = mark != internal::Utf16Mark::kNone ? 2 : 0;
      decode.Convert(content->data() + skip, content->data() + content->size(),
                     text);
      decode.Finish(text);
      return text;
    }
    // Bytes that are no UTF-8 are Windows-1252, as older Windows saves.
    std::string text;
    text.reserve(content->size());
    for (const char32_t c : internal::CodePointsOf(*content)) {
      internal::AppendUtf8(c, text);
    }
    return text;
  });
}

bool NameOneFile(const std::string& a, const std::string& b) {
  return internal::NameOneFile(a, b);
}

void SaveLinesToFile(const StringList& list, const std::string& file_name) {
  SaveLinesToFile(list, file_name, Progress());
}

void SaveLinesToFile(const StringList& list, const std::string& file_name,
                     const Progress& progress) {
  SaveLines(ListLines(internal::StringListAccess::Impl(list)), file_name,
            progress);
}

void SaveLinesToFile(const LineSource& lines, const std::string& file_name) {
  SaveLines(lines, file_name, Progress());
}

void SaveLinesToFile(const LineSource& lines, const std::string& file_name,
                     const Progress& progress) {
  SaveLines(lines, file_name, progress);
}

void CleanUpSavesOnSignals() { internal::SaveSignalGuard::Enable(); }

namespace {

template <typename Lines>
void WriteAllLines(const Lines& lines, NativeFile file) {
  const LineWriter<Lines> writer = internal::ReportingOutOfMemory(
      [&] { return LineWriter<Lines>(lines, {}); });
  if (writer.WriteTo(file)) return;
  if (internal::ReaderHasLeft()) throw ReaderGone();
  throw Failure::StreamWriteError();
}

}  // namespace

void WriteLines(const StringList& list, NativeFile file) {
  WriteAllLines(ListLines(internal::StringListAccess::Impl(list)), file);
}

void WriteLines(const LineSource& lines, NativeFile file) {
  WriteAllLines(lines, file);
}

}  // namespace core
