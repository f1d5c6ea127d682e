#include "core/internal/store/entry_arena.h"

#include <algorithm>
#include <new>
#include <utility>

namespace core::internal {
EntryArena::Added EntryArena::Add(std::string_view entry) {
  const std::size_t record_size = RecordSize(entry.size());
  if (chunks_.empty() || used_ + record_size > kChunkSize) {
    // An entry larger than a chunk gets one of its own, which it fills.
    if (chunks_.size() == kMaxChunks) throw std::bad_alloc();
    ByteBlock chunk(std::max(kChunkSize, record_size));
    chunks_.reserve(chunks_.size() + 1);
    used_in_.reserve(chunks_.size());
    if (!chunks_.empty()) used_in_.push_back(used_);
    chunks_.push_back(std::move(chunk));
    used_ = 0;
  }
  const auto position = static_cast<std::uint32_t>(
      ((chunks_.size() - 1) << kChunkUnitBits) | (used_ / kUnit));
  char* record = chunks_.back().data() + used_;
  const auto size = static_cast<std::uint32_t>(entry.size());
  std::memcpy(record, &size, sizeof size);
  if (header_ > kSizeBytes) {
    const std::uint64_t met = 1;
    std::memcpy(record + header_ - sizeof met, &met, sizeof met);
  }
  if (!entry.empty()) std::memcpy(record + header_, entry.data(), entry.size());
  used_ += record_size;
  return {std::string_view(record + header_, entry.size()), position};
}

}  // namespace core::internal
