#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHEET_ZIP_ARCHIVE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHEET_ZIP_ARCHIVE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/native_file.h"

namespace core::internal {

// The bytes of an archive, read where they lie: a regular file's by their
// position, or those of a pipe, kept in memory.
class ArchiveBytes {
 public:
  // The `size` bytes of `file` from `base` on.
  ArchiveBytes(NativeFile file, std::uint64_t base, std::uint64_t size)
      : file_(file), base_(base), size_(size) {}
  explicit ArchiveBytes(std::string bytes)
      : size_(bytes.size()), memory_(std::move(bytes)), in_memory_(true) {}

  std::uint64_t size() const { return size_; }
  // Reads the `size` bytes at `offset`; false when fewer are there or the
  // system refuses.
  bool Read(std::uint64_t offset, char* into, std::size_t size) const;

 private:
  NativeFile file_{};
  std::uint64_t base_ = 0;
  std::uint64_t size_ = 0;
  std::string memory_;
  bool in_memory_ = false;
};

struct ZipEntry {
  std::string name;  // UTF-8, parts separated by "/"
  std::uint64_t header_offset = 0;
  std::uint64_t packed_size = 0;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
};

// How many times its file's size, plus kInflateAllowance, a workbook may
// inflate to and give as text: more is an archive bomb, not a list.
inline constexpr std::uint64_t kInflateRatio = 250;
inline constexpr std::uint64_t kInflateAllowance = std::uint64_t{16} << 20;

// A ZIP archive as its central directory describes it (ZIP64 included),
// whose entries are read one piece at a time. Its failures are
// core::Failure, naming the file as `file_name` and the part at fault.
class ZipArchive {
 public:
  // Reads the central directory of `bytes`. Throws Failure when there is
  // none or it is damaged.
  ZipArchive(ArchiveBytes bytes, std::string file_name);

  // The entry named `name`, in any case, or nullptr.
  const ZipEntry* Find(std::string_view name) const;

  const std::string& file_name() const { return file_name_; }
  const ArchiveBytes& bytes() const { return bytes_; }
  // The packed bytes that readers have read so far.
  std::uint64_t packed_read() const { return packed_read_.load(); }
  // The most bytes that may be inflated and given as text.
  std::uint64_t budget() const { return budget_; }

  // Throws the failure of a damaged `part`.
  [[noreturn]] void Damaged(std::string_view part) const;
  // Counts `size` more bytes inflated or given as text; throws once that
  // passes the bound. Readers of entries on other threads may call it, and
  // packed_read(), at once; the rest is the owner's.
  void Spend(std::uint64_t size, std::string_view part);
  // Spend() for `times` times `size` bytes.
  void Spend(std::uint64_t size, std::uint64_t times, std::string_view part);

 private:
  friend class EntryReader;

  void ReadCentralDirectory();
  // Where the data of `entry` begins, once its range has been checked
  // against the archive and against those of the entries read before.
  std::uint64_t DataOffset(const ZipEntry& entry);

  ArchiveBytes bytes_;
  std::string file_name_;
  std::vector<ZipEntry> entries_;
  std::uint64_t directory_offset_ = 0;
  // [begin, end) of the entries opened, and the same entry again.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> opened_;
  std::atomic<std::uint64_t> packed_read_{0};
  std::atomic<std::uint64_t> spent_{0};
  std::uint64_t budget_ = 0;
};

// Reads one entry of a ZipArchive, inflated, a piece at a time, checking
// its size and CRC at the end.
class EntryReader {
 public:
  // Throws Failure for an entry that is encrypted, packed by a method other
  // than store and deflate, or out of place.
  EntryReader(ZipArchive& archive, const ZipEntry& entry);
  ~EntryReader();
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  // Reads at most `size` bytes into `into`: the number read, 0 at the end.
  // Throws Failure when the entry is damaged or its bound is passed.
  std::size_t Read(char* into, std::size_t size);

  const std::string& name() const { return entry_.name; }
  // Throws the failure of this entry, damaged.
  [[noreturn]] void Damaged() const { archive_.Damaged(entry_.name); }

 private:
  // Refills the packed bytes; false at the end of the entry's data.
  bool FillPacked();
  void CheckEnd();

  ZipArchive& archive_;
  const ZipEntry& entry_;
  std::uint64_t next_packed_ = 0;  // offset of the packed bytes not read yet
  std::uint64_t packed_left_ = 0;
  std::uint64_t given_ = 0;
  std::uint32_t crc_ = 0;
  bool ended_ = false;
  std::unique_ptr<char[]> packed_;
  struct Inflater;
  std::unique_ptr<Inflater> inflater_;
};

// The UTF-8 of a name in code page 437, as ZIP names without the UTF-8
// flag are written.
std::string Cp437ToUtf8(std::string_view name);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHEET_ZIP_ARCHIVE_H_
