#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHAPE_GZIP_SOURCE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHAPE_GZIP_SOURCE_H_

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/internal/shape/byte_source.h"

namespace core::internal {

// Whether `first`, the first bytes of a file, begin a gzip member.
bool BeginsGzip(std::string_view first);

// The text a gzip file holds, inflated as it is read; members one after
// another read as one text. Damage, a cut end or more than kInflateRatio
// times the bytes read (a bomb) end the text where it stands and leave a
// message naming `name` and the line reached in problem().
class GzipSource final : public ByteSource {
 public:
  // Throws std::bad_alloc.
  GzipSource(ByteSource& packed, std::string name);
  ~GzipSource() override;
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  std::size_t Read(char* into, std::size_t size) override;

  const std::optional<std::string>& problem() const { return problem_; }

 private:
  // Ends the text with the message "Datei NAME `what`".
  void Stop(std::string_view what);
  // Makes the next bytes of `packed_` the input; false at their end.
  bool Refill();
  // After a member's end: whether another follows.
  bool NextMember();

  ByteSource& packed_;
  const std::string name_;
  z_stream stream_{};
  bool in_member_ = false;  // a member is begun and not yet ended
  bool ended_ = false;
  std::uint64_t packed_read_ = 0;
  std::uint64_t inflated_ = 0;
  std::uint64_t line_ends_ = 0;
  std::optional<std::string> problem_;
  char input_[std::size_t{64} << 10];
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHAPE_GZIP_SOURCE_H_
