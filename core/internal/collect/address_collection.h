#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_COLLECTION_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_COLLECTION_H_

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/internal/collect/address_finder.h"
#include "core/internal/collect/domain_grouping.h"
#include "core/internal/collect/domain_rule.h"
#include "core/internal/collect/domain_sieve.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {

// The domains found in one piece of text, each copied and hashed where it
// is found, ready for a DomainSieve: in line order, or filed by shard
// (StringListImpl::ShardOf()) for threads that each sift their own, each
// shard in line order.
class FoundDomains {
 public:
  enum class Filing { kInOrder, kByShard };

  // `grouping`, null where the run does not group, must outlive this.
  FoundDomains(const DomainGrouping* grouping, Filing filing)
      : grouping_(grouping), filing_(filing) {}

  // Empties; the memory stays for the next piece.
  void Clear();

  // Grouped here, in the thread that finds: the one that sifts has the
  // list to look up.
  void Offer(std::string_view domain) {
    if (domain.size() > room_) MakeRoom();
    Candidate candidate = {std::string_view(next_, domain.size()),
                           FoldDomainInto(domain, next_)};
    next_ += domain.size();
    room_ -= domain.size();
    if (grouping_ != nullptr && !grouping_->Group(candidate)) return;
    if (filing_ == Filing::kInOrder) {
      in_order_.push_back(candidate);
    } else {
      shards_[StringListImpl::ShardOf(candidate.hash)].push_back(candidate);
    }
  }

  // The domains offered since Clear(), filed in order or by shard.
  std::span<const Candidate> InOrder() const { return in_order_; }
  std::span<const Candidate> Of(int shard) const { return shards_[shard]; }

 private:
  // Moves on to the next block of the copies.
  void MakeRoom();

  static constexpr std::size_t kBlock = std::size_t{64} << 10;
  // The copies, in blocks that never move while a piece is read.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_ = 0;  // the next one to take
  char* next_ = nullptr;
  std::size_t room_ = 0;
  std::vector<Candidate> in_order_;
  std::vector<Candidate> shards_[StringListImpl::kShards];
  const DomainGrouping* const grouping_;
  const Filing filing_;
};

// Finds the addresses of text that comes in consecutive pieces, a stream's,
// and hands their domains to FoundDomains in line order. Of a line that goes
// on past a piece, only the text after its last separator
// (SeparatesAddresses()) is kept, since no address reaches across one. A
// run of more than kMaxKept bytes without any is read up to near its end
// and cut, keeping what the addresses after the cut may reach back to, so
// that the run gives what it gives when read whole.
class AddressStream {
 public:
  static constexpr std::size_t kMaxKept = std::size_t{64} << 10;

  // Where the domains found from now on go.
  void SendTo(FoundDomains& found) { found_ = &found; }

  // Reads [begin, end). A NUL byte ends a line: it ends an address, not
  // the text.
  void Scan(const char* begin, const char* end);
  // Ends the last line.
  void Finish();

 private:
  // Finds the addresses whose "@" lies in [from, to) of [begin, end).
  void FindIn(const char* begin, const char* from, const char* to,
              const char* end, bool open_after);
  // Finds the addresses of the lines [begin, end), which ends right after
  // a line end.
  void FindInLines(const char* begin, const char* end);
  // Finds those of kept_ not yet read, up to its end.
  void FindInKept();
  void KeepFrom(const char* begin, const char* end);

  FoundDomains* found_ = nullptr;
  AddressFinder finder_;
  std::string kept_;           // the unfinished line since its last separator
  std::size_t kept_read_ = 0;  // where its unread "@"s start
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_COLLECTION_H_
