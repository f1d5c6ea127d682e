#include "core/internal/entry_arena.h"

#include <algorithm>
#include <new>

namespace core::internal {
namespace {

constexpr std::size_t kSizeBytes = sizeof(std::uint32_t);
// Chunk numbers end below this, so that a position plus one still fits.
constexpr std::size_t kMaxChunks = (std::size_t{1} << 12) - 1;

}  // namespace

EntryArena::Added EntryArena::Add(std::string_view entry) {
  const std::size_t record_size =
      (kSizeBytes + entry.size() + kUnit - 1) / kUnit * kUnit;
  if (chunks_.empty() || used_ + record_size > kChunkSize) {
    // An entry larger than a chunk gets one of its own, which it fills.
    if (chunks_.size() == kMaxChunks) throw std::bad_alloc();
    chunks_.reserve(chunks_.size() + 1);
    chunks_.emplace_back(std::max(kChunkSize, record_size));
    used_ = 0;
  }
  const auto position = static_cast<std::uint32_t>(
      ((chunks_.size() - 1) << kChunkUnitBits) | (used_ / kUnit));
  char* record = chunks_.back().data() + used_;
  const auto size = static_cast<std::uint32_t>(entry.size());
  std::memcpy(record, &size, kSizeBytes);
  if (!entry.empty())
    std::memcpy(record + kSizeBytes, entry.data(), entry.size());
  used_ += record_size;
  return {std::string_view(record + kSizeBytes, entry.size()), position};
}

}  // namespace core::internal
