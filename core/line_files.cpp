#include "core/line_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/byte_block.h"
#include "core/failure.h"
#include "core/file_replace.h"
#include "core/messages.h"
#include "core/prefetch.h"
#include "core/unique_fd.h"

namespace core {
namespace {

constexpr std::size_t kReadAhead = std::size_t{64} << 10;
constexpr std::size_t kEntriesAhead = 8;

// A mask with the high bit set in every byte of `word` that equals `byte`,
// and possibly in bytes above the lowest such one.
constexpr std::uint64_t BytesEqual(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const std::uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHighs;
}

// The first CR or LF in [p, end), or end; scans eight bytes at a time.
const char* FindLineEnd(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t found =
          BytesEqual(word, '\n') | BytesEqual(word, '\r');
      if (found != 0) return p + std::countr_zero(found) / 8;
    }
  }
  while (p < end && *p != '\n' && *p != '\r') ++p;
  return p;
}

template <typename Fn>
void ForEachLine(std::string_view text, Fn on_line) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* line_end = FindLineEnd(p, end);
    on_line(std::string_view(p, line_end - p));
    if (line_end == end) break;
    p = line_end + 1;
    if (*line_end == '\r' && p < end && *p == '\n') ++p;
  }
}

struct FileBytes {
  ByteBlock block;
  std::size_t size = 0;
};

// Reads everything from `fd` into one block; a read error reports the file
// as not openable rather than handing on a part of it.
FileBytes ReadToEnd(int fd, const std::string& file_name) {
  struct stat info {};
  const bool sized = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  FileBytes bytes{
      ByteBlock(sized ? static_cast<std::size_t>(info.st_size) : kReadAhead),
      0};
  char probe[kReadAhead];  // tells the end of a full block from more data
  for (;;) {
    ByteBlock& block = bytes.block;
    const bool full = bytes.size == block.capacity();
    char* into = full ? probe : block.data() + bytes.size;
    const ssize_t got =
        read(fd, into, full ? sizeof probe : block.capacity() - bytes.size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Failure(messages::CannotOpen(file_name));
    if (got == 0) return bytes;
    if (full) {
      ByteBlock larger(block.capacity() * 2 + sizeof probe);
      if (bytes.size > 0) std::memcpy(larger.data(), block.data(), bytes.size);
      std::memcpy(larger.data() + bytes.size, probe, got);
      block = std::move(larger);
    }
    bytes.size += static_cast<std::size_t>(got);
  }
}

// The file's bytes: every entry followed by CR LF, in one block.
FileBytes Serialize(const StringList& list) {
  const std::size_t count = list.Count();
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) size += list[i].size() + 2;
  FileBytes bytes{ByteBlock(size), size};
  char* out = bytes.block.data();
  for (std::size_t i = 0; i < count; ++i) {
    // Entries of a sorted list lie scattered in memory.
    if (i + kEntriesAhead < count) Prefetch(list[i + kEntriesAhead].data());
    const std::string_view entry = list[i];
    if (!entry.empty()) std::memcpy(out, entry.data(), entry.size());
    out += entry.size();
    *out++ = '\r';
    *out++ = '\n';
  }
  return bytes;
}

FileBytes SerializeOrThrow(const StringList& list) {
  try {
    return Serialize(list);
  } catch (const std::bad_alloc&) {
    throw Failure(std::string(messages::kOutOfMemory));
  }
}

}  // namespace

std::string_view TextOf(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

BigVector<std::string_view> SplitLines(std::string_view text) {
  // Counted first, so that the array holds exactly 16 bytes a line.
  std::size_t count = 0;
  ForEachLine(text, [&count](std::string_view) { ++count; });
  BigVector<std::string_view> lines;
  lines.reserve(count);
  ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
  return lines;
}

void LoadLinesFromFile(StringList& list, const std::string& file_name) {
  const UniqueFd fd(open(file_name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) throw Failure(messages::CannotOpen(file_name));
  LoadLinesFromDescriptor(list, fd.get(), file_name);
}

void LoadLinesFromDescriptor(StringList& list, int fd,
                             const std::string& name) {
  try {
    FileBytes bytes = ReadToEnd(fd, name);
    BigVector<std::string_view> lines =
        SplitLines(TextOf(std::string_view(bytes.block.data(), bytes.size)));
    list.Assign(std::move(bytes.block), std::move(lines));
  } catch (const std::bad_alloc&) {
    throw Failure(std::string(messages::kOutOfMemory));
  }
}

void SaveLinesToFile(const StringList& list, const std::string& file_name) {
  const FileBytes bytes = SerializeOrThrow(list);
  ReplaceFileContents(file_name,
                      std::string_view(bytes.block.data(), bytes.size));
}

void WriteLines(const StringList& list, int fd) {
  const FileBytes bytes = SerializeOrThrow(list);
  if (!WriteAll(fd, std::string_view(bytes.block.data(), bytes.size))) {
    throw Failure(std::string(messages::kStreamWriteError));
  }
}

}  // namespace core
