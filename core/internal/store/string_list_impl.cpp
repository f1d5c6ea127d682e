#include "core/internal/store/string_list_impl.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/internal/base/out_of_memory.h"
#include "core/internal/base/prefetch.h"
#include "core/internal/store/fold_hash.h"
#include "core/internal/store/string_sort.h"

namespace core::internal {
namespace {

constexpr std::size_t kMinSlots = 1024;
// The arena stores an entry's size in 32 bits, so a longer entry could not be read back.
constexpr std::size_t kMaxIndexedSize = UINT32_MAX - 1;

// Makes room for one more element, so that the push_back() after a copy
// was indexed cannot fail; grows as push_back() would.
template <typename Vector>
void RoomForOneMore(Vector& vector) {
  if (vector.size() == vector.capacity()) {
    vector.reserve(std::max<std::size_t>(2 * vector.size(), 16));
  }
}

}  // namespace

StringListImpl& StringListAccess::Impl(StringList& list) {
  if (!list.impl_) list.Clear();
  return *list.impl_;
}

// A const list cannot be given an implementation, so lists without one share a single empty one of
// capacity 0.
const StringListImpl& StringListAccess::Impl(const StringList& list) {
  static const StringListImpl kEmpty(StringList::Order::kAsAdded, 0);
  return list.impl_ ? *list.impl_ : kEmpty;
}

StringListImpl::StringListImpl(Order order, std::size_t capacity, bool counted)
    : order_(order), capacity_(capacity), counted_(counted) {
  for (Shard& shard : shards_) shard.arena = EntryArena(counted);
}

std::uint64_t StringListImpl::HashOf(std::string_view entry) {
  return HashBytes(entry);
}

// Refuses a full list and makes room before the copy is indexed, so that a throw leaves no indexed
// entry that entries_ lacks.
void StringListImpl::Append(std::string_view entry, std::uint64_t hash) {
  if (Count() >= capacity_) throw Failure::CannotInsertLine();
  RoomForOneMore(entries_);
  entries_.push_back(CopyAndIndex(entry, hash).entry);
  if (order_ == Order::kAsAdded) merged_ = entries_.size();
}

void StringListImpl::Append(std::string_view entry, std::uint64_t hash,
                            std::uint64_t times_met) {
  Append(entry, hash);
  // The new copy is still last, since merging comes later, and its tally of 1 is overwritten. An
  // uncounted arena has no tally bytes, so writing there would damage the record.
  if (counted_) EntryArena::SetTimesMet(entries_.back(), times_met);
}

void StringListImpl::StartShardAdds() {
  for (Shard& shard : shards_) {
    shard.unlisted = shard.arena.End();
    shard.unlisted_count = 0;
    shard.unlisted_by_first_byte = {};
  }
}

void StringListImpl::AddToShard(std::string_view entry, std::uint64_t hash) {
  CopyAndIndex(entry, hash);
  Shard& shard = shards_[ShardOf(hash)];
  ++shard.unlisted_count;
  ++shard.unlisted_by_first_byte[FirstByteBucket(entry)];
}

std::size_t StringListImpl::Unlisted() const {
  std::size_t count = 0;
  for (const Shard& shard : shards_) count += shard.unlisted_count;
  return count;
}

void StringListImpl::ListShardEntries(HelperTeam* team) noexcept {
  const std::size_t begin = entries_.size();
  // Where each shard's next entry of each bucket goes: the buckets one
  // after the other, and in each the shards' entries one after the other.
  FirstByteCounts next[kShards];
  FirstByteCounts counts{};
  std::size_t end = begin;
  for (std::size_t b = 0; b < kFirstByteBuckets; ++b) {
    for (int s = 0; s < kShards; ++s) {
      next[s][b] = end;
      end += shards_[s].unlisted_by_first_byte[b];
    }
    counts[b] = end - next[0][b];
  }
  entries_.resize(end);  // within the room reserved: cannot fail
  const auto list_shard = [&](int s) {
    const Shard& shard = shards_[s];
    shard.arena.ForEachSince(shard.unlisted, [&](std::uint32_t position) {
      const std::string_view entry = shard.arena.At(position);
      entries_[next[s][FirstByteBucket(entry)]++] = entry;
    });
  };
  if (team == nullptr) {
    for (int s = 0; s < kShards; ++s) list_shard(s);
  } else {
    // A shard's copies lie one after the other in its arena: each thread
    // reads those of its shards in order.
    const int members = team->size();
    team->RunAll([&list_shard, members](int member) {
      ForShardsOf(member, members, list_shard);
    });
  }
  StartShardAdds();
  if (begin == merged_) grouped_ = {begin, end, counts};
}

// Builds the indexed list aside and moves it in last, so that running out of memory midway leaves
// this list as it was.
void StringListImpl::IndexLoadedLines() {
  if (loaded_.Count() == 0) return;
  StringListImpl indexed(order_, capacity_, counted_);
  indexed.entries_.reserve(Count());
  for (std::size_t i = 0; i < Count(); ++i) {
    const std::string_view entry = (*this)[i];
    indexed.entries_.push_back(
        indexed.CopyAndIndex(entry, HashOf(entry)).entry);
  }
  indexed.merged_ = indexed.entries_.size();
  *this = std::move(indexed);
}

EntryArena::Added StringListImpl::CopyAndIndex(std::string_view entry,
                                               std::uint64_t hash) {
  if (entry.size() > kMaxIndexedSize) throw Failure::CannotInsertLine();
  Shard& shard = shards_[ShardOf(hash)];
  // The table grows before the arena does, so nothing can fail between storing the copy and
  // indexing it.
  ReserveIndexFor(shard, shard.indexed + 1);
  const EntryArena::Added added = shard.arena.Add(entry);
  Index(shard, added.position, static_cast<std::uint32_t>(hash));
  ++shard.indexed;
  return added;
}

// The caller rules out an empty table. The probe ends because the load limit leaves free slots,
// and comparing hashes first spares most reads of the arena.
template <typename Matches>
const StringListImpl::Slot* StringListImpl::FindSlot(const Shard& shard,
                                                     std::uint32_t hash,
                                                     Matches matches) {
  for (ProbeSequence probe(shard, hash);; probe.Next()) {
    const Slot& slot = shard.slots[probe.index()];
    if (slot.position_after == 0) return nullptr;
    if (slot.hash == hash && matches(slot.position_after - 1)) return &slot;
  }
}

bool StringListImpl::Contains(std::string_view entry,
                              std::uint64_t hash) const {
  // Loaded lines are not in the index, so they are compared one by one.
  for (std::size_t i = 0; i < loaded_.Count(); ++i) {
    if (loaded_[i] == entry) return true;
  }
  const Shard& shard = shards_[ShardOf(hash)];
  if (shard.slots.empty()) return false;
  return FindSlot(shard, static_cast<std::uint32_t>(hash),
                  [&](std::uint32_t position) {
                    const std::string_view held = shard.arena.At(position);
                    return held.size() == entry.size() &&
                           SameBytes(held.data(), entry.data(), entry.size());
                  }) != nullptr;
}

void StringListImpl::PrefetchSlot(std::uint64_t hash) const {
  const Shard& shard = shards_[ShardOf(hash)];
  if (shard.slots.empty()) return;
  Prefetch(&shard.slots[ProbeSequence(shard, static_cast<std::uint32_t>(hash))
                            .index()]);
}

// Gives the first copy with the same 32-bit hash, as its position plus one, or 0 for none. The
// bytes are not compared; FindCopy() does that once the prefetched record has arrived.
StringListImpl::Located StringListImpl::Locate(std::uint64_t hash) const {
  const Shard& shard = shards_[ShardOf(hash)];
  if (shard.slots.empty()) return 0;
  const Slot* slot = FindSlot(shard, static_cast<std::uint32_t>(hash),
                              [](std::uint32_t) { return true; });
  if (slot == nullptr) return 0;
  Prefetch(shard.arena.RecordAt(slot->position_after - 1));
  return slot->position_after;
}

std::optional<std::string_view> StringListImpl::FindCopy(
    std::string_view entry, std::uint64_t hash, Located located) const {
  const Shard& shard = shards_[ShardOf(hash)];
  std::string_view held;
  const auto same = [&](std::uint32_t position) {
    held = shard.arena.At(position);
    return held.size() == entry.size() &&
           SameBytes(held.data(), entry.data(), entry.size());
  };
  // A located position stays good when the table grows, since records do not move. If its bytes
  // differ, two entries share a hash, and the full probe decides.
  if (located != 0 && same(located - 1)) return held;
  if (shard.slots.empty()) return std::nullopt;
  if (FindSlot(shard, static_cast<std::uint32_t>(hash), same) == nullptr) {
    return std::nullopt;
  }
  return held;
}

void StringListImpl::Assign(ByteBlock storage, LineTable lines) {
  const bool too_many = lines.Count() > capacity_;
  if (too_many) lines.KeepFirst(capacity_);
  StringListImpl fresh(order_, capacity_, counted_);
  if (order_ == Order::kSorted) {
    // Sorted lists copy, so that every entry is checked and indexed.
    *this = std::move(fresh);
    // Merges the lines appended so far even when an Append() throws.
    const MergeOnExit merge(*this);
    for (std::size_t i = 0; i < lines.Count(); ++i) {
      Append(lines[i], HashOf(lines[i]));
    }
  } else {
    fresh.loaded_storage_ = std::move(storage);
    fresh.loaded_ = std::move(lines);
    *this = std::move(fresh);
  }
  // Thrown last, so the list already holds the lines that fit: with a capacity of 100, a file of
  // 120 lines leaves its first 100.
  if (too_many) throw Failure::CannotInsertLine();
}

bool StringListImpl::ReserveFor(std::size_t more) noexcept {
  try {
    // Grows as push_back() would, so that asking again and again for a
    // little more does not copy the table each time.
    if (entries_.capacity() - entries_.size() < more) {
      entries_.reserve(
          std::max(entries_.size() + more, 2 * entries_.capacity()));
    }
  } catch (const std::exception&) {
    // Growing as entries come needs less at once.
  }
  return entries_.capacity() - entries_.size() >= more;
}

// Keeps the index at most 70 % full: probe runs stay short, mostly within
// one cache line, and the table costs a fault per page less than at half.
void StringListImpl::ReserveIndexFor(Shard& shard, std::size_t count) {
  constexpr std::size_t kFullPercent = 70;
  // With 1024 slots, 716 entries fit (71600 <= 71680), while the 717th doubles the table to 2048.
  if (count * 100 <= shard.slots.size() * kFullPercent) return;
  std::size_t size = std::max(kMinSlots, shard.slots.size());
  while (count * 100 > size * kFullPercent) size *= 2;
  // Allocated before the swap, so a failure keeps the old table. The stored hashes suffice to
  // place the slots again, without reading entries.
  BigVector<Slot> old(size, Slot{0, 0});
  old.swap(shard.slots);
  for (const Slot& slot : old) {
    if (slot.position_after != 0) {
      Index(shard, slot.position_after - 1, slot.hash);
    }
  }
}

void StringListImpl::Index(Shard& shard, std::uint32_t position,
                           std::uint32_t hash) {
  ProbeSequence probe(shard, hash);
  while (shard.slots[probe.index()].position_after != 0) probe.Next();
  // Stored plus one, because 0 marks a free slot: position 0 is kept as 1.
  shard.slots[probe.index()] = Slot{hash, position + 1};
}

void StringListImpl::MergePending() noexcept {
  const std::size_t pending = entries_.size() - merged_;
  if (pending == 0) return;
  const auto middle = entries_.begin() + static_cast<std::ptrdiff_t>(merged_);
  if (pending == 1) {
    // One new entry: shift it into place rather than merge two runs.
    std::rotate(std::upper_bound(entries_.begin(), middle, entries_.back()),
                entries_.end() - 1, entries_.end());
  } else {
    const std::span pending_entries(middle, entries_.end());
    if (grouped_.begin == merged_ && grouped_.end == entries_.size()) {
      SortGroupedStrings(pending_entries, grouped_.counts);
    } else {
      SortStrings(pending_entries);
    }
    // Falls back to a merge without buffer when memory is short.
    std::inplace_merge(entries_.begin(), middle, entries_.end());
  }
  merged_ = entries_.size();
}

}  // namespace core::internal
