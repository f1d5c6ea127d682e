/*
 * Keeps a list's entries as views, either of lines taken over together with their bytes or of
 * copies in arena chunks, and finds the entries of a kSorted list through an open-addressing hash
 * index. There, Append() copies and indexes an entry at once but leaves it pending at the tail,
 * which MergePending() later sorts and merges into the ordered front. Lookups therefore work
 * between the two, while reading by position has to wait for the merge. A kAsAdded list has no
 * index, so its lookups scan.
 */
#include "core/internal/string_list_impl.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/internal/fold_hash.h"
#include "core/internal/out_of_memory.h"
#include "core/internal/prefetch.h"
#include "core/internal/string_sort.h"

namespace core::internal {
namespace {

constexpr std::size_t kArenaChunk = std::size_t{4} << 20;
// A power of two, and the table only grows by doubling, so that `size - 1` works as the mask of a
// probe.
constexpr std::size_t kMinSlots = 1024;
constexpr std::size_t kMaxIndexedSize = UINT32_MAX - 1;

// Where an indexed empty entry points, since nullptr marks a free slot.
constexpr char kEmptyEntry[1] = {};

}  // namespace

StringListImpl& StringListAccess::Impl(StringList& list) {
  if (!list.impl_) list.Clear();
  return *list.impl_;
}

const StringListImpl& StringListAccess::Impl(const StringList& list) {
  static const StringListImpl kEmpty(StringList::Order::kAsAdded, 0);
  return list.impl_ ? *list.impl_ : kEmpty;
}

StringListImpl::StringListImpl(Order order, std::size_t capacity)
    : order_(order), capacity_(capacity) {}

std::uint64_t StringListImpl::HashOf(std::string_view entry) {
  return HashBytes(entry);
}

// Does not look for an equal entry first: a caller that wants no duplicates asks Contains()
// before.
void StringListImpl::Append(std::string_view entry, std::uint64_t hash) {
  const bool indexed = order_ == Order::kSorted;
  if (Count() >= capacity_ || (indexed && entry.size() > kMaxIndexedSize)) {
    throw Failure::CannotInsertLine();
  }
  // Comes before the entry is listed: growing the index can throw, whereas Index() then only fills
  // a slot that is sure to be free.
  if (indexed) ReserveIndexFor(entries_.size() + 1);
  entries_.push_back(CopyToArena(entry));
  if (indexed) {
    Index(entries_.back(), static_cast<std::uint32_t>(hash));
  } else {
    merged_ = entries_.size();
  }
}

bool StringListImpl::Contains(std::string_view entry,
                              std::uint64_t hash) const {
  if (order_ == Order::kAsAdded) {
    for (std::size_t i = 0; i < loaded_.Count(); ++i) {
      if (loaded_[i] == entry) return true;
    }
    return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
  }
  if (slots_.empty()) return false;
  const auto hash32 = static_cast<std::uint32_t>(hash);
  const std::size_t mask = slots_.size() - 1;
  // Ends because the index is never full. Hash and size are compared first, so that entry bytes
  // are read only for a likely match.
  for (std::size_t i = hash32 & mask; slots_[i].data != nullptr;
       i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.hash == hash32 && slot.size == entry.size() &&
        SameBytes(slot.data, entry.data(), entry.size())) {
      return true;
    }
  }
  return false;
}

void StringListImpl::PrefetchSlot(std::uint64_t hash) const {
  if (!slots_.empty()) {
    Prefetch(&slots_[static_cast<std::uint32_t>(hash) & (slots_.size() - 1)]);
  }
}

void StringListImpl::PrefetchEntry(std::uint64_t hash) const {
  if (slots_.empty()) return;
  const auto hash32 = static_cast<std::uint32_t>(hash);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash32 & mask; slots_[i].data != nullptr;
       i = (i + 1) & mask) {
    // May be another entry with the same low hash bits; that costs a wasted fetch, not a wrong
    // answer.
    if (slots_[i].hash == hash32) {
      Prefetch(slots_[i].data);
      return;
    }
  }
}

void StringListImpl::Assign(ByteBlock storage, LineTable lines) {
  const bool too_many = lines.Count() > capacity_;
  // The lines that fit are stored before the failure is thrown: with capacity 3, five lines leave
  // the first three in the list.
  if (too_many) lines.KeepFirst(capacity_);
  StringListImpl fresh(order_, capacity_);
  if (order_ == Order::kSorted) {
    // Sorted lists copy, so that every entry is checked and indexed.
    *this = std::move(fresh);
    const MergeOnExit merge(*this);
    for (std::size_t i = 0; i < lines.Count(); ++i) {
      Append(lines[i], HashOf(lines[i]));
    }
  } else {
    fresh.storage_.push_back(std::move(storage));
    fresh.loaded_ = std::move(lines);
    *this = std::move(fresh);
  }
  if (too_many) throw Failure::CannotInsertLine();
}

std::string_view StringListImpl::CopyToArena(std::string_view entry) {
  if (entry.empty()) return {};
  if (entry.size() > static_cast<std::size_t>(arena_end_ - arena_next_)) {
    // An entry above 4 MiB gets a chunk of its own size. What was left of the previous chunk stays
    // unused.
    ByteBlock chunk(std::max(kArenaChunk, entry.size()));
    arena_next_ = chunk.data();
    arena_end_ = chunk.data() + chunk.capacity();
    storage_.push_back(std::move(chunk));
  }
  std::memcpy(arena_next_, entry.data(), entry.size());
  const std::string_view copy(arena_next_, entry.size());
  arena_next_ += entry.size();
  return copy;
}

// Keeps the index at most 70 % full: probe runs stay short, mostly within
// one cache line, and the table costs a fault per page less than at half.
void StringListImpl::ReserveIndexFor(std::size_t count) {
  constexpr std::size_t kFullPercent = 70;
  // With 1024 slots, 716 entries still fit (71600 <= 71680), and the 717th doubles the table. An
  // empty table always grows here.
  if (count * 100 <= slots_.size() * kFullPercent) return;
  std::size_t size = std::max(kMinSlots, slots_.size());
  while (count * 100 > size * kFullPercent) size *= 2;
  // Allocated before the swap, so that running out of memory leaves the old index whole.
  BigVector<Slot> old(size, Slot{nullptr, 0, 0});
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.data != nullptr) {
      Index(std::string_view(slot.data, slot.size), slot.hash);
    }
  }
}

void StringListImpl::Index(std::string_view entry, std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].data != nullptr) i = (i + 1) & mask;
  slots_[i] = Slot{entry.empty() ? kEmptyEntry : entry.data(),
                   static_cast<std::uint32_t>(entry.size()), hash};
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
    // Moves only the views; slots point at the bytes, so the index stays valid.
    SortStrings(std::span(middle, entries_.end()));
    // Falls back to a merge without buffer when memory is short.
    std::inplace_merge(entries_.begin(), middle, entries_.end());
  }
  merged_ = entries_.size();
}

}  // namespace core::internal
