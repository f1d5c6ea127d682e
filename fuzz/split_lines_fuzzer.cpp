// Reading bytes into lines, through a real file descriptor, against a model
// written straight from the format's rules.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/internal/store/line_splitting.h"
#include "core/line_files.h"
#include "core/string_list.h"
#include "fuzz/file_signatures.h"

namespace {

// A line ends at CR LF, CR or LF; the text ends at the first NUL; a final
// line end starts no further line.
std::vector<std::string_view> ModelLines(std::string_view bytes) {
  std::size_t end = 0;
  while (end < bytes.size() && bytes[end] != '\0') ++end;
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < end && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < end) lines.push_back(bytes.substr(start, end - start));
  return lines;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> expected = ModelLines(bytes);

  const std::string_view text = core::internal::TextOf(bytes);
  // Both widths of line starts: texts of 4 GiB or more take the wide ones.
  for (const std::uint64_t narrow_text_size :
       {core::internal::LineTable::kNarrowTextSize, std::uint64_t{0}}) {
    const core::internal::LineTable table(text, narrow_text_size);
    Check(table.Count() == expected.size() && table.Text() == text);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      Check(table[i] == expected[i]);
      const auto start =
          static_cast<std::size_t>(table[i].data() - text.data());
      Check(table.LinesBefore(start) == i);
    }
  }

  if (fuzz::BeginsWorkbook(bytes) || fuzz::BeginsGzip(bytes)) return 0;
  const int fd = memfd_create("lines", MFD_CLOEXEC);
  Check(fd >= 0 && write(fd, data, size) == static_cast<ssize_t>(size) &&
        lseek(fd, 0, SEEK_SET) == 0);
  core::StringList list;
  core::LoadLinesFromDescriptor(list, fd, "lines");
  close(fd);
  Check(list.Count() == expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    Check(list[i] == expected[i]);
  }
  return 0;
}
