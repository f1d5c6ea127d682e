#include "core/string_list.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/messages.h"
#include "core/prefetch.h"

namespace core {
namespace {

constexpr std::size_t kArenaChunk = std::size_t{4} << 20;
constexpr std::size_t kMinSlots = 1024;
constexpr std::size_t kMaxIndexedSize = UINT32_MAX - 1;

// Where an indexed empty entry points, since nullptr marks a free slot.
constexpr char kEmptyEntry[1] = {};

// Eight bytes from `offset` on as a big-endian number, zero-padded:
// comparing two keys compares those bytes unsigned.
std::uint64_t KeyAt(std::string_view entry, std::size_t offset) {
  std::uint64_t key = 0;
  const std::size_t end = std::min(offset + 8, entry.size());
  for (std::size_t i = offset; i < end; ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(entry[i])}
           << (56 - 8 * (i - offset));
  }
  return key;
}

[[noreturn]] void ThrowCannotInsert() {
  throw Failure(std::string(messages::kCannotInsertLine));
}

[[noreturn]] void ThrowOutOfMemory() {
  throw Failure(std::string(messages::kOutOfMemory));
}

}  // namespace

StringList::StringList(Order order, std::size_t capacity)
    : order_(order), capacity_(std::min(capacity, kMaxEntries)) {}

std::uint64_t StringList::HashOf(std::string_view entry) {
  return std::hash<std::string_view>{}(entry);
}

void StringList::Add(std::string_view entry, std::uint64_t hash) {
  const bool indexed = order_ == Order::kSorted;
  if (entries_.size() >= capacity_ ||
      (indexed && entry.size() > kMaxIndexedSize)) {
    ThrowCannotInsert();
  }
  try {
    if (indexed) ReserveIndexFor(entries_.size() + 1);
    entries_.push_back(CopyToArena(entry));
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
  if (indexed) {
    Index(entries_.back(), static_cast<std::uint32_t>(hash));
  } else {
    merged_ = entries_.size();
  }
}

void StringList::Clear() { *this = StringList(order_, capacity_); }

bool StringList::Contains(std::string_view entry, std::uint64_t hash) const {
  if (order_ == Order::kAsAdded) {
    return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
  }
  if (slots_.empty()) return false;
  const auto hash32 = static_cast<std::uint32_t>(hash);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash32 & mask; slots_[i].data != nullptr;
       i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.hash == hash32 && slot.size == entry.size() &&
        (entry.empty() ||
         std::memcmp(slot.data, entry.data(), entry.size()) == 0)) {
      return true;
    }
  }
  return false;
}

void StringList::PrefetchSlot(std::uint64_t hash) const {
  if (!slots_.empty()) {
    Prefetch(&slots_[static_cast<std::uint32_t>(hash) & (slots_.size() - 1)]);
  }
}

void StringList::PrefetchEntry(std::uint64_t hash) const {
  if (slots_.empty()) return;
  const auto hash32 = static_cast<std::uint32_t>(hash);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash32 & mask; slots_[i].data != nullptr;
       i = (i + 1) & mask) {
    if (slots_[i].hash == hash32) {
      Prefetch(slots_[i].data);
      return;
    }
  }
}

void StringList::Assign(ByteBlock storage, BigVector<std::string_view> lines) {
  const bool too_many = lines.size() > capacity_;
  if (too_many) lines.resize(capacity_);
  if (order_ == Order::kSorted) {
    // Sorted lists copy, so that every entry is checked and indexed.
    Clear();
    for (const std::string_view line : lines) Add(line);
  } else {
    try {
      StringList fresh(order_, capacity_);
      fresh.storage_.push_back(std::move(storage));
      fresh.entries_ = std::move(lines);
      fresh.merged_ = fresh.entries_.size();
      *this = std::move(fresh);
    } catch (const std::bad_alloc&) {
      ThrowOutOfMemory();
    }
  }
  if (too_many) ThrowCannotInsert();
}

std::string_view StringList::CopyToArena(std::string_view entry) {
  if (entry.empty()) return {};
  if (entry.size() > static_cast<std::size_t>(arena_end_ - arena_next_)) {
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

// Keeps the index at most half full, so that probe runs stay short.
void StringList::ReserveIndexFor(std::size_t count) {
  if (count * 2 <= slots_.size()) return;
  std::size_t size = std::max(kMinSlots, slots_.size());
  while (size < count * 2) size *= 2;
  BigVector<Slot> old(size, Slot{nullptr, 0, 0});
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.data != nullptr) {
      Index(std::string_view(slot.data, slot.size), slot.hash);
    }
  }
}

void StringList::Index(std::string_view entry, std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].data != nullptr) i = (i + 1) & mask;
  slots_[i] = Slot{entry.empty() ? kEmptyEntry : entry.data(),
                   static_cast<std::uint32_t>(entry.size()), hash};
}

// Sorts the pending entries by their first sixteen bytes, which mostly
// decide without touching the scattered strings, then merges them into place.
void StringList::MergePending() const {
  struct Keyed {
    std::uint64_t head;
    std::uint64_t tail;
    std::string_view entry;
  };
  try {
    std::vector<Keyed> pending;
    pending.reserve(entries_.size() - merged_);
    for (std::size_t i = merged_; i < entries_.size(); ++i) {
      const std::string_view entry = entries_[i];
      pending.push_back(Keyed{KeyAt(entry, 0), KeyAt(entry, 8), entry});
    }
    std::sort(pending.begin(), pending.end(),
              [](const Keyed& a, const Keyed& b) {
                if (a.head != b.head) return a.head < b.head;
                if (a.tail != b.tail) return a.tail < b.tail;
                return a.entry < b.entry;
              });
    for (std::size_t i = 0; i < pending.size(); ++i) {
      entries_[merged_ + i] = pending[i].entry;
    }
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
  std::inplace_merge(entries_.begin(),
                     entries_.begin() + static_cast<std::ptrdiff_t>(merged_),
                     entries_.end());
  merged_ = entries_.size();
}

}  // namespace core
