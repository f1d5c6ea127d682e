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

namespace core {
namespace {

constexpr std::size_t kArenaChunk = std::size_t{1} << 20;
constexpr std::size_t kMinSlots = 1024;

std::uint64_t HashOf(std::string_view entry) {
  return std::hash<std::string_view>{}(entry);
}

std::uint32_t TagOf(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash >> 32);
}

// The first eight bytes as a big-endian number: comparing two keys compares
// those bytes unsigned, so most sort comparisons never touch the strings.
std::uint64_t PrefixKey(std::string_view entry) {
  std::uint64_t key = 0;
  const std::size_t n = std::min<std::size_t>(8, entry.size());
  for (std::size_t i = 0; i < n; ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(entry[i])} << (56 - 8 * i);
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

void StringList::Add(std::string_view entry) {
  if (entries_.size() >= capacity_) ThrowCannotInsert();
  try {
    if (order_ == Order::kSorted) ReserveIndexFor(entries_.size() + 1);
    entries_.push_back(CopyToArena(entry));
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
  if (order_ == Order::kSorted) {
    Index(static_cast<std::uint32_t>(entries_.size() - 1));
  }
}

void StringList::Clear() { *this = StringList(order_, capacity_); }

bool StringList::Contains(std::string_view entry) const {
  if (order_ == Order::kAsAdded) {
    return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
  }
  if (slots_.empty()) return false;
  const std::uint64_t hash = HashOf(entry);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i].id_plus_one != 0;
       i = (i + 1) & mask) {
    if (slots_[i].tag == TagOf(hash) &&
        entries_[slots_[i].id_plus_one - 1] == entry) {
      return true;
    }
  }
  return false;
}

void StringList::Assign(ByteBlock storage,
                        std::vector<std::string_view> lines) {
  const bool too_many = lines.size() > capacity_;
  if (too_many) lines.resize(capacity_);
  try {
    StringList fresh(order_, capacity_);
    fresh.storage_.push_back(std::move(storage));
    if (order_ == Order::kSorted) fresh.ReserveIndexFor(lines.size());
    fresh.entries_ = std::move(lines);
    if (order_ == Order::kSorted) {
      for (std::uint32_t id = 0; id < fresh.entries_.size(); ++id) {
        fresh.Index(id);
      }
    }
    *this = std::move(fresh);
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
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
  slots_.assign(size, Slot{0, 0});
  for (std::uint32_t id = 0; id < entries_.size(); ++id) Index(id);
}

void StringList::Index(std::uint32_t id) {
  const std::uint64_t hash = HashOf(entries_[id]);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].id_plus_one != 0) i = (i + 1) & mask;
  slots_[i] = Slot{id + 1, TagOf(hash)};
}

void StringList::MergePending() const {
  try {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
    keyed.reserve(entries_.size() - sorted_.size());
    for (auto id = static_cast<std::uint32_t>(sorted_.size());
         id < entries_.size(); ++id) {
      keyed.emplace_back(PrefixKey(entries_[id]), id);
    }
    std::sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return entries_[a.second] < entries_[b.second];
    });
    std::vector<std::uint32_t> pending;
    pending.reserve(keyed.size());
    for (const auto& [key, id] : keyed) pending.push_back(id);

    std::vector<std::uint32_t> merged;
    merged.reserve(entries_.size());
    std::merge(sorted_.begin(), sorted_.end(), pending.begin(), pending.end(),
               std::back_inserter(merged),
               [this](std::uint32_t a, std::uint32_t b) {
                 return entries_[a] < entries_[b];
               });
    sorted_ = std::move(merged);
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

}  // namespace core
