#include "core/internal/shape/read_ahead_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace core::internal {
namespace {

// Large enough that a hand-over costs little against making the bytes,
// small enough that the reader starts soon.
constexpr std::size_t kBlock = std::size_t{1} << 20;

}  // namespace

ReadAheadSource::ReadAheadSource(ByteSource& inner,
                                 std::unique_ptr<HelperThread> helper)
    : inner_(inner),
      front_{std::make_unique<char[]>(kBlock)},
      back_{std::make_unique<char[]>(kBlock)},
      helper_(std::move(helper)) {}

ReadAheadSource::~ReadAheadSource() { Settle(); }

void ReadAheadSource::Fill() {
  back_.size = 0;
  while (back_.size < kBlock) {
    const std::size_t got =
        inner_.Read(back_.bytes.get() + back_.size, kBlock - back_.size);
    if (got == 0) break;
    back_.size += got;
  }
}

void ReadAheadSource::ReadNextAhead() {
  started_ = true;
  reading_ = true;
  helper_->Run([this] { Fill(); });
}

void ReadAheadSource::Settle() {
  if (!reading_) return;
  reading_ = false;
  try {
    helper_->Wait();
  } catch (...) {
    failure_ = std::current_exception();
  }
}

std::size_t ReadAheadSource::Read(char* into, std::size_t size) {
  if (taken_ == front_.size) {
    if (ended_) return 0;
    if (!started_) ReadNextAhead();
    Settle();
    std::swap(front_, back_);
    back_.size = 0;
    taken_ = 0;
    if (front_.size == 0) {
      ended_ = true;
      if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
      return 0;
    }
    // After a failure, what was read before it is handed out first.
    if (!failure_) ReadNextAhead();
  }
  const std::size_t step = std::min(size, front_.size - taken_);
  std::memcpy(into, front_.bytes.get() + taken_, step);
  taken_ += step;
  return step;
}

}  // namespace core::internal
