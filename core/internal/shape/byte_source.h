#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHAPE_BYTE_SOURCE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHAPE_BYTE_SOURCE_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace core::internal {

// Bytes that come a piece at a time: a file's, or what a layer made of
// another source's.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads at most `size` bytes into `into`: the number read, 0 at the end.
  // Throws Failure when the bytes cannot be read, Cancelled when a stop is
  // asked for.
  virtual std::size_t Read(char* into, std::size_t size) = 0;
};

// A source whose first bytes can be looked at before they are read.
class PeekedSource final : public ByteSource {
 public:
  explicit PeekedSource(ByteSource& inner) : inner_(inner) {}

  // The first `size` bytes, or all of them when there are fewer.
  std::string_view Peek(std::size_t size) {
    char step[4096];
    while (first_.size() < size) {
      const std::size_t got =
          inner_.Read(step, std::min(sizeof step, size - first_.size()));
      if (got == 0) break;
      first_.append(step, got);
    }
    return std::string_view(first_).substr(0, size);
  }

  std::size_t Read(char* into, std::size_t size) override {
    if (taken_ == first_.size()) return inner_.Read(into, size);
    const std::size_t step = std::min(size, first_.size() - taken_);
    std::memcpy(into, first_.data() + taken_, step);
    taken_ += step;
    return step;
  }

 private:
  ByteSource& inner_;
  std::string first_;
  std::size_t taken_ = 0;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHAPE_BYTE_SOURCE_H_
