#ifndef DOMAINSAMMLER_CORE_INTERNAL_STORE_ENTRY_ARENA_H_
#define DOMAINSAMMLER_CORE_INTERNAL_STORE_ENTRY_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/internal/base/byte_block.h"

namespace core::internal {

// The copied entries of a list, each behind its size and, in a tallied
// arena, its tally, in 1 MiB chunks that never move. An entry is found
// again by a 32-bit position, so that an index slot holds it and a hash in
// 8 bytes.
//
// The tally is what collection runs keep beside an entry of a counted list:
// how often they met it. It is reached through the entry's view, so that a
// sorted list's table of views needs nothing beside.
class EntryArena {
 public:
  explicit EntryArena(bool tallied = false)
      : header_(kSizeBytes + (tallied ? kTallyBytes : 0)) {}

  // Copies `entry`, met once; returns the copy and its position. Throws
  // std::bad_alloc, also once 16 GiB of positions are used up.
  struct Added {
    std::string_view entry;
    std::uint32_t position;
  };
  Added Add(std::string_view entry);

  // The entry at `position`. REQUIRES: it has less than 4 GiB.
  std::string_view At(std::uint32_t position) const {
    const char* record = RecordAt(position);
    std::uint32_t size;
    std::memcpy(&size, record, sizeof size);
    return {record + header_, size};
  }

  // The tally of `entry`, a view that At() or Add() of a tallied arena
  // gave. Entries of one arena may be tallied by one thread at a time.
  static std::uint64_t TimesMet(std::string_view entry) {
    std::uint64_t met;
    std::memcpy(&met, entry.data() - sizeof met, sizeof met);
    return met;
  }
  static void MetAgain(std::string_view entry) {
    SetTimesMet(entry, TimesMet(entry) + 1);
  }
  static void SetTimesMet(std::string_view entry, std::uint64_t met) {
    std::memcpy(Writable(entry) - sizeof met, &met, sizeof met);
  }

  // Where the next entry will go: entries added from then on are those
  // that ForEachSince() visits.
  struct Mark {
    std::size_t chunk;  // the number of chunks
    std::size_t used;   // bytes used in the last of them
  };
  Mark End() const { return {chunks_.size(), used_}; }

  // Calls visit(position) for each entry added since `mark`, in order.
  // REQUIRES: every entry has less than 4 GiB.
  template <typename Visit>
  void ForEachSince(Mark mark, Visit visit) const {
    for (std::size_t chunk = mark.chunk == 0 ? 0 : mark.chunk - 1;
         chunk < chunks_.size(); ++chunk) {
      std::size_t offset = chunk + 1 == mark.chunk ? mark.used : 0;
      const std::size_t end =
          chunk + 1 == chunks_.size() ? used_ : used_in_[chunk];
      while (offset < end) {
        const auto position = static_cast<std::uint32_t>(
            (chunk << kChunkUnitBits) | (offset / kUnit));
        visit(position);
        offset += RecordSize(At(position).size());
      }
    }
  }

  // Where the entry at `position` is kept, its size first.
  const char* RecordAt(std::uint32_t position) const {
    return chunks_[position >> kChunkUnitBits].data() +
           std::size_t{position & kUnitMask} * kUnit;
  }

 private:
  // A record: the entry's size, in a tallied arena the times met, then its
  // bytes.
  static constexpr std::size_t kSizeBytes = 4;
  static constexpr std::size_t kTallyBytes = 8;

  // The arena's own memory, never const, behind a view it gave out.
  static char* Writable(std::string_view entry) {
    return const_cast<char*>(entry.data());
  }

  // Records start at multiples of kUnit bytes.
  static constexpr std::size_t kUnit = 4;
  static constexpr int kChunkUnitBits = 18;
  static constexpr std::uint32_t kUnitMask = (1u << kChunkUnitBits) - 1;
  static constexpr std::size_t kChunkSize = kUnit << kChunkUnitBits;
  // Chunk numbers end below this, so that a position plus one still fits.
  static constexpr std::size_t kMaxChunks =
      (std::size_t{1} << (32 - kChunkUnitBits)) - 1;

  // The bytes an entry of `size` bytes takes, its size included.
  std::size_t RecordSize(std::size_t size) const {
    return (header_ + size + kUnit - 1) / kUnit * kUnit;
  }

  std::size_t header_;
  std::vector<ByteBlock> chunks_;
  std::vector<std::size_t> used_in_;  // bytes used in each full chunk
  std::size_t used_ = 0;              // bytes used in the last chunk
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_STORE_ENTRY_ARENA_H_
