#include "core/internal/shape/read_ahead_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

// A source read on a helper thread, a block ahead, gives the bytes of the
// source beneath it in their order, and its failure after them.
namespace core::internal {
namespace {

// `size` bytes in odd pieces, then the end or, with `fails`, a throw.
class PiecesSource final : public ByteSource {
 public:
  PiecesSource(std::size_t size, bool fails) : size_(size), fails_(fails) {}

  std::size_t Read(char* into, std::size_t size) override {
    const std::size_t step = std::min({size, size_ - at_, std::size_t{7919}});
    if (step == 0 && fails_) throw std::runtime_error("kaputt");
    for (std::size_t i = 0; i < step; ++i) into[i] = ByteAt(at_ + i);
    at_ += step;
    return step;
  }

  static char ByteAt(std::size_t at) { return static_cast<char>(at % 251); }

 private:
  const std::size_t size_;
  const bool fails_;
  std::size_t at_ = 0;
};

// Reads `source` to its end, a few bytes at a time, settling after the
// first read when `settle`.
std::string ReadAll(ReadAheadSource& source, bool settle = false) {
  std::string text;
  char step[1000];
  for (std::size_t got; (got = source.Read(step, sizeof step)) > 0;) {
    text.append(step, got);
    if (settle) source.Settle();
    settle = false;
  }
  return text;
}

std::string Expected(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = PiecesSource::ByteAt(i);
  return text;
}

TEST(ReadAheadSourceTest, GivesEveryByteInOrderOverSeveralBlocks) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{5},
                                 std::size_t{1} << 20, std::size_t{3500000}}) {
    SCOPED_TRACE(size);
    for (const bool settle : {false, true}) {
      PiecesSource inner(size, false);
      ReadAheadSource ahead(inner, std::make_unique<HelperThread>());
      EXPECT_EQ(ReadAll(ahead, settle), Expected(size));
      char more;
      EXPECT_EQ(ahead.Read(&more, 1), 0U);
    }
  }
}

TEST(ReadAheadSourceTest, FailureComesAfterTheBytesReadBeforeIt) {
  PiecesSource inner(1500000, true);
  ReadAheadSource ahead(inner, std::make_unique<HelperThread>());
  std::string text;
  char step[4096];
  try {
    for (std::size_t got; (got = ahead.Read(step, sizeof step)) > 0;) {
      text.append(step, got);
    }
    ADD_FAILURE() << "the failure was not thrown";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "kaputt");
  }
  EXPECT_EQ(text, Expected(1500000));
}

TEST(ReadAheadSourceTest, StopsCleanlyWhenTheReaderStopsEarly) {
  PiecesSource inner(3500000, true);
  ReadAheadSource ahead(inner, std::make_unique<HelperThread>());
  char step[10];
  ASSERT_EQ(ahead.Read(step, sizeof step), sizeof step);
  ahead.Settle();  // the helper reads no further, and nothing is thrown
}

}  // namespace
}  // namespace core::internal
