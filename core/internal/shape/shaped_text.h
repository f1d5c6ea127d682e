#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHAPE_SHAPED_TEXT_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHAPE_SHAPED_TEXT_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/internal/shape/byte_source.h"
#include "core/internal/shape/record_lines.h"

namespace core::internal {

// How many first bytes tell a text's shape.
inline constexpr std::size_t kShapeSignatureSize = 4096;

// Whether `first`, without a byte-order mark, is UTF-16: a NUL in nearly
// every other byte, as the Latin letters of UTF-16 have. Sets
// `*big_endian`.
bool LooksLikeUtf16(std::string_view first, bool* big_endian);

// What a file turned out to hold, told by its content.
struct TextShape {
  bool gzip = false;
  bool utf16 = false;  // with or without a byte-order mark
  RecordFormat records = RecordFormat::kNone;
};

// The text a file's bytes stand for. A gzip file is inflated. For address
// mode, UTF-16 is decoded and records become lines (RecordLines); the rule
// of lines reads the bytes as they are, but the shape is told all the same.
class ShapedText final : public ByteSource {
 public:
  // Takes the bytes of `raw` from its start; `name` stands for it in
  // messages. With `read_ahead`, inflating and making records into lines
  // each run on a helper thread, a block ahead of the reader, so `raw`
  // must bear being read from another thread. Throws what reading `raw`
  // throws, std::bad_alloc.
  ShapedText(ByteSource& raw, std::string name, bool addresses,
             bool read_ahead = false);
  ~ShapedText() override;

  std::size_t Read(char* into, std::size_t size) override;

  const TextShape& shape() const { return shape_; }
  // Whether Read() gives the bytes of `raw` as they are.
  bool plain() const { return !shape_.gzip && !decoded_; }
  // What was wrong in the text, read as far as it could be: messages
  // naming the file and the line.
  std::vector<std::string> Problems() const;
  // The shape and the problems, as the public notes tell them.
  TextNotes Notes() const;

 private:
  template <typename Layer, typename... Args>
  PeekedSource& Push(Args&&... args);
  // Puts a PeekedSource on top.
  PeekedSource& PushPeeked();
  // Reads the top layer on a helper thread, where one starts: whether so.
  bool ReadTopAhead();

  std::string name_;
  TextShape shape_;
  bool decoded_ = false;
  std::vector<std::unique_ptr<ByteSource>> layers_;
  ByteSource* top_ = nullptr;
  const class GzipSource* gzip_ = nullptr;
  std::vector<class ReadAheadSource*> ahead_;  // the layers read ahead
  const RecordLines* records_ = nullptr;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHAPE_SHAPED_TEXT_H_
