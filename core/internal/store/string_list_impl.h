#ifndef DOMAINSAMMLER_CORE_INTERNAL_STORE_STRING_LIST_IMPL_H_
#define DOMAINSAMMLER_CORE_INTERNAL_STORE_STRING_LIST_IMPL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/internal/base/big_memory.h"
#include "core/internal/base/byte_block.h"
#include "core/internal/base/helper_thread.h"
#include "core/internal/base/prefetch.h"
#include "core/internal/store/entry_arena.h"
#include "core/internal/store/line_splitting.h"
#include "core/internal/store/string_sort.h"
#include "core/string_list.h"

namespace core::internal {

// The storage behind a StringList, with the members that core's bulk paths
// use to go faster than one public call per entry: precomputed hashes,
// prefetch hints, batched sorting and adopting a loaded file's bytes.
class StringListImpl {
 public:
  using Order = StringList::Order;

  // A `counted` list keeps how often collection runs met each entry.
  StringListImpl(Order order, std::size_t capacity, bool counted = false);

  std::size_t Count() const { return loaded_.Count() + entries_.size(); }
  // REQUIRES: no pending entries (see Append()).
  std::string_view operator[](std::size_t index) const {
    return index < loaded_.Count() ? loaded_[index]
                                   : entries_[index - loaded_.Count()];
  }
  std::size_t capacity() const { return capacity_; }
  Order order() const { return order_; }
  bool counted() const { return counted_; }

  // The hash that Append() and Contains() use to find an entry.
  static std::uint64_t HashOf(std::string_view entry);

  // The shard rule. The index and the copies of a list are split in
  // shards by the top bits of an entry's hash, so that threads can add to a
  // kSorted list at once, each the entries of its own shards:
  //   every copied entry e is indexed and kept in shard ShardOf(HashOf(e))
  //   and nowhere else, and finding, adding or prefetching e touches only
  //   that shard.
  static constexpr int kShardBits = 3;
  static constexpr int kShards = 1 << kShardBits;
  static int ShardOf(std::uint64_t hash) {
    return static_cast<int>(hash >> (64 - kShardBits));
  }
  // Calls visit(shard) for the shards that member `member` of a team of
  // `members` takes: every members-th from its own number on.
  template <typename Visit>
  static void ForShardsOf(int member, int members, Visit visit) {
    for (int shard = member; shard < kShards; shard += members) visit(shard);
  }

  // Adds a copy of `entry` with hash HashOf(entry). In a kSorted list it is
  // indexed at once but only put in order by MergePending(), so a batch of
  // Appends sorts once. Throws like StringList::Add(), or std::bad_alloc.
  void Append(std::string_view entry, std::uint64_t hash);
  // Append() of an entry met `times_met` times, in a counted list.
  void Append(std::string_view entry, std::uint64_t hash,
              std::uint64_t times_met);

  // Adds a copy of `entry` with hash HashOf(entry) to its shard only; it is
  // listed by ListShardEntries(). StartShardAdds() comes first. Meanwhile, a
  // thread may call only this, Contains() and the prefetches, all for hashes
  // of its own shards, and other threads the same for other shards.
  // REQUIRES: a kSorted list that takes every entry added so (the caller
  // checks the capacity). Throws std::bad_alloc, or
  // Failure::CannotInsertLine() for 4 GiB or more.
  void StartShardAdds();
  void AddToShard(std::string_view entry, std::uint64_t hash);

  // Lists the entries that AddToShard() added since StartShardAdds() or the
  // last listing, as pending entries, grouped by their first byte, so that
  // the merge need not split them by it again; on `team`, where given, each
  // member its shards (ForShardsOf()). REQUIRES: ReserveFor() made room for
  // them, at any time since the last listing, and no Append() has taken
  // that room since.
  void ListShardEntries(HelperTeam* team = nullptr) noexcept;
  // How many entries AddToShard() added that are not listed yet.
  std::size_t Unlisted() const;

  // Makes the lines that a kAsAdded list took over in Assign() copies that
  // its index finds, so that Contains() need not scan them. Throws
  // std::bad_alloc; the list is then unchanged.
  void IndexLoadedLines();

  // Lets the list take `more` entries without moving its table of entries,
  // where the memory can be reserved; pages that no entry reaches are never
  // touched, so a generous guess costs nothing. Returns whether there is
  // room for them.
  bool ReserveFor(std::size_t more) noexcept;

  // Puts the entries appended since the last merge in order. Never throws:
  // the sort works in place, and the merge does without memory if it must.
  void MergePending() noexcept;

  bool Contains(std::string_view entry, std::uint64_t hash) const;

  // A lookup in steps, so that a caller can overlap the cache misses of
  // many. PrefetchSlot() starts fetching the index slot of `hash`; once it
  // has arrived, Locate() finds the first entry with the same low hash bits
  // and starts fetching it; FindCopy() with what Locate() gave then needs
  // no second probe when that entry is the one. Entries added in between
  // are found all the same. None of them changes anything.
  using Located = std::uint32_t;  // the entry's position + 1; 0 for none
  void PrefetchSlot(std::uint64_t hash) const;
  Located Locate(std::uint64_t hash) const;
  // The copy equal to `entry` that the index finds, whose tally a run may
  // change (EntryArena); nullopt when there is none. REQUIRES: no loaded
  // lines (IndexLoadedLines()).
  std::optional<std::string_view> FindCopy(std::string_view entry,
                                           std::uint64_t hash,
                                           Located located) const;

  // What every entry passed that the last collection runs added or met: a
  // key of their exclusion (DomainExclusion); nullopt when the
  // entries did not all pass one.
  const std::optional<std::string>& passed() const { return passed_; }
  void set_passed(std::optional<std::string> key) { passed_ = std::move(key); }

  // How often collection runs met the entry at `index`: 1 for one added
  // otherwise. REQUIRES: as operator[].
  std::uint64_t TimesMet(std::size_t index) const {
    return index < loaded_.Count() || !counted_
               ? 1
               : EntryArena::TimesMet(entries_[index - loaded_.Count()]);
  }

  // Sets the tally of the entry at `index` of a counted list; an entry
  // taken over in Assign() keeps none. REQUIRES: as operator[].
  void SetTimesMet(std::size_t index, std::uint64_t times_met) {
    if (counted_ && index >= loaded_.Count()) {
      EntryArena::SetTimesMet(entries_[index - loaded_.Count()], times_met);
    }
  }

  // Replaces every entry by `lines`, which lie in `storage`; a kAsAdded
  // list takes over both without copying, and scans them in Contains()
  // until IndexLoadedLines(). Takes lines up to the capacity,
  // then throws like Append(). On std::bad_alloc a kAsAdded list is
  // unchanged, and a kSorted one keeps the lines copied so far.
  void Assign(ByteBlock storage, LineTable lines);

  // The lines a kAsAdded list took over in Assign(): its first entries,
  // whose text can be read in one piece.
  const LineTable& loaded_lines() const { return loaded_; }

 private:
  // One entry of the open-addressing index of a kSorted list, 8 bytes, so
  // that a run of probes mostly stays within one cache line.
  struct Slot {
    std::uint32_t hash;  // low hash bits: the home slot, and a cheap filter
    std::uint32_t position_after;  // the entry's arena position + 1; 0: free
  };

  // One shard: a part of the index, and the copies of the entries it
  // indexes. Each on lines of its own, since threads may change one each.
  struct alignas(kCacheLine) Shard {
    EntryArena arena;
    BigVector<Slot> slots;  // at most 70 % full
    std::size_t indexed = 0;
    // Where the entries that AddToShard() adds, not yet listed, start, and
    // how many of them fall in each bucket of their first byte.
    EntryArena::Mark unlisted{};
    std::size_t unlisted_count = 0;
    FirstByteCounts unlisted_by_first_byte{};
  };

  // The slots that Contains(), Locate() and Index() visit for
  // `hash`, in order: from its home slot on, one after the other, until a
  // free one.
  class ProbeSequence {
   public:
    ProbeSequence(const Shard& shard, std::uint32_t hash)
        : mask_(shard.slots.size() - 1), index_(hash & mask_) {}
    std::size_t index() const { return index_; }
    void Next() { index_ = (index_ + 1) & mask_; }

   private:
    std::size_t mask_;
    std::size_t index_;
  };

  // The first slot from `hash`'s home on that holds the same low hash bits
  // and an entry for which `matches(position)` holds; nullptr when a free
  // slot comes first. REQUIRES: the shard has slots.
  template <typename Matches>
  static const Slot* FindSlot(const Shard& shard, std::uint32_t hash,
                              Matches matches);

  // Copies `entry` into its shard and indexes it there.
  EntryArena::Added CopyAndIndex(std::string_view entry, std::uint64_t hash);
  static void ReserveIndexFor(Shard& shard, std::size_t count);
  static void Index(Shard& shard, std::uint32_t position, std::uint32_t hash);

  Order order_;
  std::size_t capacity_;
  bool counted_;
  ByteBlock loaded_storage_;
  LineTable loaded_;
  Shard shards_[kShards];
  // The entries after the loaded ones. [0, merged_) is in order; a kSorted
  // list's later entries are pending.
  BigVector<std::string_view> entries_;
  std::size_t merged_ = 0;
  // The last listing of shard entries, [begin, end) of `entries_`, grouped
  // by their first byte; it saves the merge that split while the pending
  // entries are exactly these.
  struct GroupedRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    FirstByteCounts counts{};
  };
  GroupedRun grouped_;
  std::optional<std::string> passed_;
};

// Reaches the storage of a StringList from core's own code.
struct StringListAccess {
  // A moved-from list gets fresh storage.
  static StringListImpl& Impl(StringList& list);
  // A moved-from list reads as empty.
  static const StringListImpl& Impl(const StringList& list);
};

// Merges pending entries when it goes, also when a batch stops with a
// failure, so that a sorted list is in order whenever the caller sees it.
class MergeOnExit {
 public:
  explicit MergeOnExit(StringListImpl& list) : list_(list) {}
  MergeOnExit(const MergeOnExit&) = delete;
  MergeOnExit& operator=(const MergeOnExit&) = delete;
  ~MergeOnExit() { list_.MergePending(); }

 private:
  StringListImpl& list_;
};

// Starts adds to the shards of a list, and lists what they added when it
// goes, also when a failure ends the run. Whoever adds must be done by then.
class ShardAdds {
 public:
  explicit ShardAdds(StringListImpl& list) : list_(list) {
    list_.StartShardAdds();
  }
  ShardAdds(const ShardAdds&) = delete;
  ShardAdds& operator=(const ShardAdds&) = delete;
  ~ShardAdds() { list_.ListShardEntries(); }

  // Lists what they added so far on `team`, its members done adding.
  void ListOn(HelperTeam& team) const { list_.ListShardEntries(&team); }

 private:
  StringListImpl& list_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_STORE_STRING_LIST_IMPL_H_
