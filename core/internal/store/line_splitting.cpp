#include "core/internal/store/line_splitting.h"

#include <algorithm>
#include <bit>

#include "core/internal/base/byte_scan.h"

namespace core::internal {
namespace {

// Calls on_ends(base, mask) for the text's blocks of kLineBlock bytes from
// `base` on: bit i of `mask` stands for a line end at base + i, the LF of a
// CR LF. The text holds no NUL byte.
template <typename Fn>
void ForEachLineEndMask(std::string_view text, Fn on_ends) {
  for (std::size_t base = 0; base < text.size(); base += kLineBlock) {
    const std::size_t size = std::min(kLineBlock, text.size() - base);
    const LineBytes found = LineBytesOf(text.data() + base, size);
    const std::uint64_t lfs = found.ends & ~found.crs;
    std::uint64_t crs_before_lf = found.crs & (lfs >> 1);
    if (base + size < text.size() && text[base + size] == '\n') {
      crs_before_lf |= found.crs & (std::uint64_t{1} << (kLineBlock - 1));
    }
    on_ends(base, found.ends & ~crs_before_lf);
  }
}

bool EndsWithLineEnd(std::string_view text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

template <typename Starts>
Starts StartsOf(std::string_view text) {
  // Counted first, so that the array holds exactly one start a line. The
  // first line starts at 0, every other one after a line end, and a line
  // end at the very end starts none; the end of the text closes the array.
  std::size_t count = text.empty() ? 1 : 2 - EndsWithLineEnd(text);
  ForEachLineEndMask(text, [&count](std::size_t, std::uint64_t ends) {
    count += static_cast<std::size_t>(std::popcount(ends));
  });
  Starts starts;
  starts.reserve(count);
  using Start = typename Starts::value_type;
  if (!text.empty()) starts.push_back(0);
  ForEachLineEndMask(text, [&](std::size_t base, std::uint64_t ends) {
    for (; ends != 0; ends &= ends - 1) {
      starts.push_back(static_cast<Start>(base + std::countr_zero(ends) + 1));
    }
  });
  if (EndsWithLineEnd(text)) starts.pop_back();
  starts.push_back(static_cast<Start>(text.size()));
  return starts;
}

}  // namespace

std::string_view TextOf(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

LineTable::LineTable(std::string_view text, std::uint64_t narrow_text_size)
    : text_(text) {
  if (text.size() < narrow_text_size) {
    starts_ = StartsOf<Narrow>(text);
  } else {
    starts_ = StartsOf<Wide>(text);
  }
}

std::size_t LineTable::LinesBefore(std::size_t offset) const {
  return std::visit(
      [this, offset](const auto& starts) {
        const auto lines_end = starts.begin() + Count();
        return static_cast<std::size_t>(
            std::lower_bound(starts.begin(), lines_end, offset) -
            starts.begin());
      },
      starts_);
}

void LineTable::KeepFirst(std::size_t count) {
  std::visit([count](auto& starts) { starts.resize(count + 1); }, starts_);
}

}  // namespace core::internal
