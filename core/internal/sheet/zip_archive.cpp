#include "core/internal/sheet/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/failure.h"
#include "core/internal/base/utf8.h"
#include "core/internal/io/file_io.h"

namespace core::internal {

// Code page 437's characters 0x80..0xFF, made from Python's codec at build
// time (cp437_table.py).
extern const char32_t kCp437High[128];

namespace {

// Written as Field() reads them, lowest byte first: the end record begins with the bytes 50 4B 05
// 06.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// Sizes of the fixed parts. Names, extra fields and comments come behind them, with lengths that
// the fixed parts give.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kEntrySize = 46;
constexpr std::size_t kLocalSize = 30;
// The comment's length is a 16-bit field, which limits how far from the file's end the end record
// can lie.
constexpr std::size_t kMostComment = 0xFFFF;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kEncryptedFlag = 1;
constexpr std::uint16_t kUtf8Flag = 1 << 11;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::size_t kPackedBlock = std::size_t{256} << 10;
// No workbook has more; a directory that says so is damaged.
constexpr std::uint64_t kMostEntries = 1 << 20;

constexpr std::string_view kDirectoryPart = "Inhaltsverzeichnis des Archivs";

// Little-endian fields, as ZIP writes them.
std::uint64_t Field(const char* at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    // Without the cast a byte from 0x80 on could be negative and fill the higher bits with ones.
    // The bytes 34 12 give 0x12, then 0x1234.
    value = value << 8 | static_cast<unsigned char>(at[i]);
  }
  return value;
}

// Ignores case for ASCII letters only; names of different length are never equal.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::string Cp437ToUtf8(std::string_view name) {
  std::string utf8;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // ASCII bytes stand for themselves; byte 0x84 takes kCp437High[4].
    AppendUtf8(byte < 0x80 ? byte : kCp437High[byte - 0x80], utf8);
  }
  return utf8;
}

bool ArchiveBytes::Read(std::uint64_t offset, char* into,
                        std::size_t size) const {
  // Subtracting instead of adding offset and size keeps a huge offset from wrapping round: in 100
  // bytes, 20 bytes from offset 90 fail because only 10 are left.
  if (offset > size_ || size > size_ - offset) return false;
  if (in_memory_) {
    if (size > 0) std::memcpy(into, memory_.data() + offset, size);
    return true;
  }
  // A read that fails or comes up short counts as failed.
  return ReadAt(file_, into, size, base_ + offset) ==
         static_cast<std::int64_t>(size);
}

ZipArchive::ZipArchive(ArchiveBytes bytes, std::string file_name)
    : bytes_(std::move(bytes)), file_name_(std::move(file_name)) {
  const std::uint64_t size = bytes_.size();
  // The division tests beforehand whether the product and sum would overflow; if so, the budget is
  // the largest number there is.
  budget_ =
      size > (std::numeric_limits<std::uint64_t>::max() - kInflateAllowance) /
                  kInflateRatio
          ? std::numeric_limits<std::uint64_t>::max()
          : size * kInflateRatio + kInflateAllowance;
  ReadCentralDirectory();
}

void ZipArchive::Damaged(std::string_view part) const {
  throw Failure::Damaged(file_name_, part);
}

void ZipArchive::Spend(std::uint64_t size, std::string_view part) {
  std::uint64_t spent = spent_.load();
  while (size <= budget_ - spent) {
    // If another thread spent in between, or the exchange fails for no reason, `spent` is loaded
    // anew and the loop checks the budget again. The sum is stored only after that check, so the
    // subtraction above cannot wrap.
    if (spent_.compare_exchange_weak(spent, spent + size)) return;
  }
  throw Failure("Datei " + file_name_ + " wird nicht gelesen: " +
                std::string(part) + " wäre entpackt mehr als " +
                std::to_string(kInflateRatio) + "-mal so groß wie die Datei");
}

void ZipArchive::Spend(std::uint64_t size, std::uint64_t times,
                       std::string_view part) {
  // Tests for overflow before multiplying: 2^40 bytes 2^30 times would wrap round to 0 and seem to
  // cost nothing.
  if (times > 0 && size > std::numeric_limits<std::uint64_t>::max() / times) {
    Spend(std::numeric_limits<std::uint64_t>::max(), part);
  }
  Spend(size * times, part);
}

void ZipArchive::ReadCentralDirectory() {
  // The end record, behind which only its comment may follow.
  const std::uint64_t size = bytes_.size();
  // At most 22 + 65535 = 65557 bytes, enough for the end record with the longest comment.
  const std::size_t tail = static_cast<std::size_t>(
      std::min<std::uint64_t>(size, kEndSize + kMostComment));
  std::string last(tail, '\0');
  if (tail < kEndSize || !bytes_.Read(size - tail, last.data(), tail)) {
    Damaged(kDirectoryPart);
  }
  // One past the last place where a whole end record fits, since the loop steps back before it
  // looks.
  std::size_t end = tail - kEndSize + 1;
  do {
    --end;
    // The signature may also turn up by chance, so the comment length found there must fit into
    // the bytes that remain.
    if (Field(&last[end], 4) == kEndSignature &&
        end + kEndSize + Field(&last[end + 20], 2) <= tail) {
      break;
    }
  } while (end > 0);
  // The search also stops at offset 0 without a match.
  if (Field(&last[end], 4) != kEndSignature) Damaged(kDirectoryPart);
  const char* record = &last[end];
  std::uint64_t count = Field(record + 10, 2);
  std::uint64_t directory_size = Field(record + 12, 4);
  directory_offset_ = Field(record + 16, 4);
  const std::uint64_t end_offset = size - tail + end;
  // A field filled with ones means that the real number stands in the ZIP64 end record. Its
  // locator lies directly before the ordinary end record and holds its offset.
  if (end_offset >= kLocatorSize &&
      (count == 0xFFFF || directory_size == 0xFFFFFFFF ||
       directory_offset_ == 0xFFFFFFFF)) {
    char locator[kLocatorSize];
    char zip64[kZip64EndSize];
    if (!bytes_.Read(end_offset - kLocatorSize, locator, kLocatorSize) ||
        Field(locator, 4) != kZip64LocatorSignature ||
        !bytes_.Read(Field(locator + 8, 8), zip64, kZip64EndSize) ||
        Field(zip64, 4) != kZip64EndSignature) {
      Damaged(kDirectoryPart);
    }
    count = Field(zip64 + 32, 8);
    directory_size = Field(zip64 + 40, 8);
    directory_offset_ = Field(zip64 + 48, 8);
  }
  // Checked before anything is allocated: the count limits the reserve below, and the directory
  // cannot be larger than the file. The offset is tested first so that the subtraction cannot
  // wrap.
  if (count > kMostEntries || directory_offset_ > size ||
      directory_size > size - directory_offset_) {
    Damaged(kDirectoryPart);
  }
  std::string directory(static_cast<std::size_t>(directory_size), '\0');
  if (!bytes_.Read(directory_offset_, directory.data(), directory.size())) {
    Damaged(kDirectoryPart);
  }
  std::size_t at = 0;
  entries_.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    if (directory.size() - at < kEntrySize ||
        Field(&directory[at], 4) != kEntrySignature) {
      Damaged(kDirectoryPart);
    }
    const char* fixed = &directory[at];
    const std::size_t name_size = Field(fixed + 28, 2);
    const std::size_t extra_size = Field(fixed + 30, 2);
    const std::size_t comment_size = Field(fixed + 32, 2);
    const std::size_t whole =
        kEntrySize + name_size + extra_size + comment_size;
    // The variable parts must lie inside the directory too, before name and extra field are read.
    // This also keeps `at` from passing its end.
    if (directory.size() - at < whole) Damaged(kDirectoryPart);
    ZipEntry entry;
    entry.flags = static_cast<std::uint16_t>(Field(fixed + 8, 2));
    entry.method = static_cast<std::uint16_t>(Field(fixed + 10, 2));
    entry.crc = static_cast<std::uint32_t>(Field(fixed + 16, 4));
    entry.packed_size = Field(fixed + 20, 4);
    entry.size = Field(fixed + 24, 4);
    entry.header_offset = Field(fixed + 42, 4);
    const std::string_view name(fixed + kEntrySize, name_size);
    // Without the UTF-8 flag a name is read as code page 437, so entry.name is UTF-8 in both
    // cases.
    entry.name =
        entry.flags & kUtf8Flag ? std::string(name) : Cp437ToUtf8(name);
    // Some writers separate a name's parts as Windows does.
    std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
    // The ZIP64 extra field holds, in this order, the fields that are full.
    const char* extra = fixed + kEntrySize + name_size;
    // Goes through the extra fields, each a 2-byte id and a 2-byte length with the data behind
    // them; ids other than ZIP64's are skipped.
    for (std::size_t e = 0; e + 4 <= extra_size;) {
      const std::size_t field_size = Field(extra + e + 2, 2);
      if (e + 4 + field_size > extra_size) Damaged(kDirectoryPart);
      if (Field(extra + e, 2) == kZip64Extra) {
        const char* value = extra + e + 4;
        const char* value_end = value + field_size;
        for (std::uint64_t* wide :
             {&entry.size, &entry.packed_size, &entry.header_offset}) {
          // A field that is not full has no place in the extra data. If only size and
          // header_offset are full, the first 8 bytes are the size and the next 8 the offset.
          if (*wide != 0xFFFFFFFF) continue;
          if (value_end - value < 8) Damaged(kDirectoryPart);
          *wide = Field(value, 8);
          value += 8;
        }
      }
      e += 4 + field_size;
    }
    entries_.push_back(std::move(entry));
    at += whole;
  }
}

const ZipEntry* ZipArchive::Find(std::string_view name) const {
  // Of several entries with the same name, the first in the directory wins. The pointer leads into
  // entries_.
  for (const ZipEntry& entry : entries_) {
    if (SameName(entry.name, name)) return &entry;
  }
  return nullptr;
}

std::uint64_t ZipArchive::DataOffset(const ZipEntry& entry) {
  char local[kLocalSize];
  if (!bytes_.Read(entry.header_offset, local, kLocalSize) ||
      Field(local, 4) != kLocalSignature) {
    Damaged(entry.name);
  }
  const std::uint64_t begin = entry.header_offset;
  // The lengths come from the local header, as its extra field may differ from the directory's.
  // The header was just read, so its offset lies within the file and the sum cannot overflow.
  const std::uint64_t data =
      begin + kLocalSize + Field(local + 26, 2) + Field(local + 28, 2);
  // An entry's data must end before the central directory begins.
  if (data > directory_offset_ ||
      entry.packed_size > directory_offset_ - data) {
    Damaged(entry.name);
  }
  const std::uint64_t end = data + entry.packed_size;
  for (const auto& [b, e] : opened_) {
    if (b == begin) return data;  // the same entry again
    // Ranges include their begin but not their end: after one from 0 to 100, another may begin at
    // 100 but not at 99.
    if (begin < e && b < end) {
      throw Failure::Damaged(file_name_,
                             entry.name + " überlappt einen anderen Teil");
    }
  }
  opened_.emplace_back(begin, end);
  return data;
}

struct EntryReader::Inflater {
  z_stream stream{};
  // Set only once inflateInit2() succeeded, so that the destructor ends no stream that was never
  // set up.
  bool ready = false;
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
};

EntryReader::EntryReader(ZipArchive& archive, const ZipEntry& entry)
    : archive_(archive),
      entry_(entry),
      packed_(std::make_unique<char[]>(kPackedBlock)) {
  if (entry.flags & kEncryptedFlag) {
    throw Failure("Datei " + archive.file_name() +
                  " ist verschlüsselt; bitte ohne Kennwort speichern");
  }
  if (entry.method != kStored && entry.method != kDeflated) {
    archive.Damaged(entry.name);
  }
  next_packed_ = archive.DataOffset(entry);
  packed_left_ = entry.packed_size;
  if (entry.method == kDeflated) {
    inflater_ = std::make_unique<Inflater>();
    // Negative window bits mean raw deflate data without a zlib header or trailer, as ZIP stores
    // it.
    if (inflateInit2(&inflater_->stream, -MAX_WBITS) != Z_OK) {
      throw std::bad_alloc();
    }
    inflater_->ready = true;
  }
}

// Defined here because Inflater is complete only in this file.
EntryReader::~EntryReader() = default;

// Loads the next packed block for inflate(); false once the entry has none left. It overwrites
// packed_, so Read() calls it only when the block before is used up.
bool EntryReader::FillPacked() {
  if (packed_left_ == 0) return false;
  const auto step = static_cast<std::size_t>(
      std::min<std::uint64_t>(packed_left_, kPackedBlock));
  if (!archive_.bytes_.Read(next_packed_, packed_.get(), step)) {
    archive_.Damaged(entry_.name);
  }
  next_packed_ += step;
  packed_left_ -= step;
  archive_.packed_read_ += step;
  if (inflater_) {
    inflater_->stream.next_in = reinterpret_cast<Bytef*>(packed_.get());
    inflater_->stream.avail_in = static_cast<uInt>(step);
  }
  return true;
}

std::size_t EntryReader::Read(char* into, std::size_t size) {
  if (ended_ || size == 0) return 0;
  std::size_t got = 0;
  if (!inflater_) {
    const auto step =
        static_cast<std::size_t>(std::min<std::uint64_t>(packed_left_, size));
    // Stored data goes straight to the caller, without passing through packed_.
    if (step > 0 && !archive_.bytes_.Read(next_packed_, into, step)) {
      archive_.Damaged(entry_.name);
    }
    next_packed_ += step;
    packed_left_ -= step;
    archive_.packed_read_ += step;
    got = step;
    ended_ = packed_left_ == 0;
  } else {
    z_stream& stream = inflater_->stream;
    stream.next_out = reinterpret_cast<Bytef*>(into);
    stream.avail_out = static_cast<uInt>(
        std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
    while (stream.avail_out > 0 && !ended_) {
      // The packed bytes ran out before the deflate stream said it was over: the entry is cut
      // short.
      if (stream.avail_in == 0 && !FillPacked()) archive_.Damaged(entry_.name);
      const int status = inflate(&stream, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        ended_ = true;
      } else if (status == Z_MEM_ERROR) {
        throw std::bad_alloc();
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        archive_.Damaged(entry_.name);
      }
      if (stream.avail_out < size) break;  // hand on what there is
    }
    got = size - stream.avail_out;
  }
  given_ += got;
  // More than the directory says is damage, found before it is kept.
  if (given_ > entry_.size) archive_.Damaged(entry_.name);
  crc_ = static_cast<std::uint32_t>(crc32(
      crc_, reinterpret_cast<const Bytef*>(into), static_cast<uInt>(got)));
  // Charges what was really unpacked, not the size that the directory states.
  archive_.Spend(got, entry_.name);
  if (ended_) CheckEnd();
  return got;
}

// Runs once, when the data ends, because ended_ turns later reads away. Pieces handed out earlier
// are unchecked until then, and a caller that stops reading before the end never gets this check.
void EntryReader::CheckEnd() {
  if (given_ != entry_.size || crc_ != entry_.crc)
    archive_.Damaged(entry_.name);
}

}  // namespace core::internal
