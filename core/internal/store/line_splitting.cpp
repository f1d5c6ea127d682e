#include "core/internal/store/line_splitting.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "core/internal/base/byte_scan.h"
#include "core/internal/base/helper_thread.h"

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

// From this size on, two threads split a text, each one part.
constexpr std::size_t kTwoThreadsFrom = std::size_t{16} << 20;

std::size_t CountLineEnds(std::string_view text) {
  std::size_t count = 0;
  ForEachLineEndMask(text, [&count](std::size_t, std::uint64_t ends) {
    count += static_cast<std::size_t>(std::popcount(ends));
  });
  return count;
}

// Writes, from `out` on, where each line that follows a line end of `part`
// starts, plus `offset`.
template <typename Start>
void WriteStartsAfterEnds(std::string_view part, std::size_t offset,
                          Start* out) {
  ForEachLineEndMask(part, [&](std::size_t base, std::uint64_t ends) {
    for (; ends != 0; ends &= ends - 1) {
      *out++ = static_cast<Start>(offset + base + std::countr_zero(ends) + 1);
    }
  });
}

// Where a large text is cut in two parts: after an LF near its middle, so
// that no CR LF is cut. The text's size for a small text, or one without.
std::size_t CutOf(std::string_view text) {
  if (text.size() < kTwoThreadsFrom) return text.size();
  const std::size_t lf = text.find('\n', text.size() / 2);
  return lf == std::string_view::npos ? text.size() : lf + 1;
}

// Runs first() here and second() on `helper` at once, or both here when
// there is no helper.
template <typename First, typename Second>
void RunBoth(HelperThread* helper, First first, Second second) {
  if (helper == nullptr) {
    first();
    second();
    return;
  }
  helper->Run(second);
  first();
  helper->Wait();
}

template <typename Starts>
Starts StartsOf(std::string_view text) {
  using Start = typename Starts::value_type;
  if (text.empty()) return Starts(1, 0);
  const std::size_t cut = CutOf(text);
  const std::string_view first = text.substr(0, cut);
  const std::string_view second = text.substr(cut);
  std::size_t first_ends = 0;
  std::size_t second_ends = 0;
  // Each part is scanned twice, by a thread of its own where one starts:
  // once to count its line ends, so that the array holds exactly one start
  // a line, and once to write them. Declared after what its jobs use, the
  // helper waits for a job as it goes.
  const std::unique_ptr<HelperThread> helper =
      second.empty() ? nullptr : StartHelperOrNull();
  RunBoth(
      helper.get(), [&] { first_ends = CountLineEnds(first); },
      [&] { second_ends = CountLineEnds(second); });
  // The first line starts at 0 and every other one after a line end; a
  // line end at the very end starts none, but its start closes the array,
  // which the end of the text closes otherwise.
  const bool closed = EndsWithLineEnd(text);
  Starts starts(1 + first_ends + second_ends + (closed ? 0 : 1));
  Start* const after_first = starts.data() + 1 + first_ends;
  RunBoth(
      helper.get(), [&] { WriteStartsAfterEnds(first, 0, starts.data() + 1); },
      [&] { WriteStartsAfterEnds(second, cut, after_first); });
  if (!closed) starts.back() = static_cast<Start>(text.size());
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
