#include "core/internal/shape/shaped_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/internal/base/utf16_text.h"
#include "core/internal/shape/gzip_source.h"
#include "core/internal/shape/read_ahead_source.h"

namespace core::internal {
namespace {

constexpr std::size_t kStep = std::size_t{64} << 10;

// Bytes made from another source's a step at a time.
class MadeSource : public ByteSource {
 public:
  explicit MadeSource(ByteSource& inner) : inner_(inner) {}

  // Fills `into` as far as it can, so that a reader takes large chunks.
  std::size_t Read(char* into, std::size_t size) final {
    std::size_t filled = 0;
    while (filled < size) {
      if (made_.size() == taken_) {
        if (ended_) break;
        made_.clear();
        taken_ = 0;
        const std::size_t got = inner_.Read(step_, sizeof step_);
        if (got == 0) {
          Finish(made_);
          ended_ = true;
        } else {
          Make(std::string_view(step_, got), made_);
        }
        continue;
      }
      const std::size_t step = std::min(size - filled, made_.size() - taken_);
      std::memcpy(into + filled, made_.data() + taken_, step);
      taken_ += step;
      filled += step;
    }
    return filled;
  }

 protected:
  // Appends to `made` what `step`, the next bytes read, make.
  virtual void Make(std::string_view step, std::string& made) = 0;
  // Appends what is left once all was read.
  virtual void Finish(std::string& made) = 0;

 private:
  ByteSource& inner_;
  std::string made_;
  std::size_t taken_ = 0;
  bool ended_ = false;
  char step_[kStep];
};

// UTF-16 text as UTF-8, its byte-order mark left out.
class Utf16Source final : public MadeSource {
 public:
  Utf16Source(ByteSource& inner, bool big_endian, bool marked)
      : MadeSource(inner), decode_(big_endian), mark_left_(marked ? 2 : 0) {}

 private:
  void Make(std::string_view step, std::string& made) override {
    const std::size_t mark = std::min(mark_left_, step.size());
    mark_left_ -= mark;
    decode_.Convert(step.data() + mark, step.data() + step.size(), made);
  }
  void Finish(std::string& made) override { decode_.Finish(made); }

  Utf16ToUtf8 decode_;
  std::size_t mark_left_;
};

// Records as lines; owns what reads them.
class RecordSource final : public MadeSource {
 public:
  RecordSource(ByteSource& inner, std::unique_ptr<RecordLines> records)
      : MadeSource(inner), records_(std::move(records)) {}
  const RecordLines& records() const { return *records_; }

 private:
  void Make(std::string_view step, std::string& made) override {
    records_->Feed(step, made);
  }
  void Finish(std::string& made) override { records_->Finish(made); }

  std::unique_ptr<RecordLines> records_;
};

}  // namespace

bool LooksLikeUtf16(std::string_view first, bool* big_endian) {
  const std::size_t pairs = first.size() / 2;
  if (pairs < 2) return false;
  std::size_t nul_at[2] = {0, 0};
  for (std::size_t i = 0; i < pairs * 2; ++i) {
    if (first[i] == '\0') ++nul_at[i % 2];
  }
  // Latin text: the high byte of nearly every unit is 0, the low byte
  // almost never.
  for (int high = 0; high < 2; ++high) {
    if (nul_at[high] * 10 >= pairs * 9 && nul_at[1 - high] * 50 <= pairs) {
      *big_endian = high == 0;
      return true;
    }
  }
  return false;
}

template <typename Layer, typename... Args>
PeekedSource& ShapedText::Push(Args&&... args) {
  layers_.push_back(std::make_unique<Layer>(std::forward<Args>(args)...));
  return PushPeeked();
}

PeekedSource& ShapedText::PushPeeked() {
  layers_.push_back(std::make_unique<PeekedSource>(*layers_.back()));
  top_ = layers_.back().get();
  return static_cast<PeekedSource&>(*top_);
}

bool ShapedText::ReadTopAhead() {
  std::unique_ptr<HelperThread> helper = StartHelperOrNull();
  if (!helper) return false;
  auto ahead = std::make_unique<ReadAheadSource>(*top_, std::move(helper));
  ahead_.push_back(ahead.get());
  layers_.push_back(std::move(ahead));
  top_ = layers_.back().get();
  return true;
}

ShapedText::ShapedText(ByteSource& raw, std::string name, bool addresses,
                       bool read_ahead)
    : name_(std::move(name)) {
  layers_.push_back(std::make_unique<PeekedSource>(raw));
  top_ = layers_.back().get();
  auto* peeked = static_cast<PeekedSource*>(top_);
  if (BeginsGzip(peeked->Peek(kShapeSignatureSize))) {
    shape_.gzip = true;
    peeked = &Push<GzipSource>(*peeked, name_);
    gzip_ = static_cast<const GzipSource*>(layers_[layers_.size() - 2].get());
    if (read_ahead && ReadTopAhead()) peeked = &PushPeeked();
  }
  std::string_view first = peeked->Peek(kShapeSignatureSize);
  const Utf16Mark mark = Utf16MarkOf(first);
  bool big_endian = mark == Utf16Mark::kBigEndian;
  shape_.utf16 = mark != Utf16Mark::kNone || LooksLikeUtf16(first, &big_endian);
  if (shape_.utf16 && !addresses) return;
  if (shape_.utf16) {
    decoded_ = true;
    peeked = &Push<Utf16Source>(*peeked, big_endian, mark != Utf16Mark::kNone);
    first = peeked->Peek(kShapeSignatureSize);
  }
  shape_.records = RecordFormatOf(first);
  if (shape_.records == RecordFormat::kNone || !addresses) return;
  decoded_ = true;
  auto records = std::make_unique<RecordSource>(
      *peeked, MakeRecordLines(shape_.records, name_));
  records_ = &records->records();
  layers_.push_back(std::move(records));
  top_ = layers_.back().get();
  if (read_ahead) ReadTopAhead();
}

ShapedText::~ShapedText() {
  // Each layer reads the one before it: the last goes first.
  while (!layers_.empty()) layers_.pop_back();
}

std::size_t ShapedText::Read(char* into, std::size_t size) {
  return top_->Read(into, size);
}

TextNotes ShapedText::Notes() const {
  TextNotes notes;
  notes.utf16 = shape_.utf16;
  notes.gzip = shape_.gzip;
  notes.records = shape_.records;
  notes.problems = Problems();
  return notes;
}

std::vector<std::string> ShapedText::Problems() const {
  // A reader that stopped early leaves the helpers reading on; the top
  // one, which reads the rest, first.
  std::for_each(ahead_.rbegin(), ahead_.rend(),
                [](ReadAheadSource* ahead) { ahead->Settle(); });
  std::vector<std::string> problems;
  if (gzip_ != nullptr && gzip_->problem())
    problems.push_back(*gzip_->problem());
  if (records_ != nullptr && records_->problem()) {
    problems.push_back(*records_->problem());
  }
  return problems;
}

}  // namespace core::internal
