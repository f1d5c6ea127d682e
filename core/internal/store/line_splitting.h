#ifndef DOMAINSAMMLER_CORE_INTERNAL_STORE_LINE_SPLITTING_H_
#define DOMAINSAMMLER_CORE_INTERNAL_STORE_LINE_SPLITTING_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "core/internal/base/big_memory.h"

namespace core::internal {

// The text of a file's bytes: everything before the first NUL byte.
std::string_view TextOf(std::string_view bytes);

// The lines of a text, split at CR LF, CR and LF; a line end at the very end
// starts no further line. Only where each line starts is kept, in 4 bytes
// (8 in a text of 4 GiB or more), since the bytes before the next start tell
// where it ends: a loaded file then costs little more than its text.
class LineTable {
 public:
  // Texts shorter than this keep their starts in 32 bits.
  static constexpr std::uint64_t kNarrowTextSize = UINT32_MAX;

  LineTable() = default;
  // Splits `text`, which must outlive the table. `narrow_text_size` lets
  // tests reach the wide starts without a 4 GiB text. Throws std::bad_alloc.
  explicit LineTable(std::string_view text,
                     std::uint64_t narrow_text_size = kNarrowTextSize);

  std::size_t Count() const { return std::max<std::size_t>(Size(), 1) - 1; }

  // REQUIRES: index < Count().
  std::string_view operator[](std::size_t index) const {
    const std::size_t start = StartOf(index);
    std::size_t end = StartOf(index + 1);
    // A line holds no CR or LF, so whatever of them stands before the next
    // start is this line's end: LF, CR, or CR LF.
    if (end > start && text_[end - 1] == '\n') --end;
    if (end > start && text_[end - 1] == '\r') --end;
    return text_.substr(start, end - start);
  }

  // The text of the lines, their line ends included.
  std::string_view Text() const {
    return text_.substr(0, Size() == 0 ? 0 : StartOf(Count()));
  }

  // The number of lines that start before `offset` in Text().
  std::size_t LinesBefore(std::size_t offset) const;

  // Keeps the first `count` lines. REQUIRES: count <= Count().
  void KeepFirst(std::size_t count);

 private:
  using Narrow = BigVector<std::uint32_t>;
  using Wide = BigVector<std::uint64_t>;

  std::size_t Size() const {
    return std::visit([](const auto& starts) { return starts.size(); },
                      starts_);
  }
  std::size_t StartOf(std::size_t index) const {
    if (const auto* narrow = std::get_if<Narrow>(&starts_)) {
      return (*narrow)[index];
    }
    return static_cast<std::size_t>(std::get<Wide>(starts_)[index]);
  }

  std::string_view text_;
  // Where each line starts, then where the text of the last one ends.
  std::variant<Narrow, Wide> starts_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_STORE_LINE_SPLITTING_H_
